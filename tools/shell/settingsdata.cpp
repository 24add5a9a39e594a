// settingsdata: writes the settings a first start begins with into the data
// tree, through the game's own writers:
//   settingsdata SOURCE_DIR DATA_DIR
// SOURCE_DIR/defaults.bnd (a binding file with STRING lines for the texts
// the writer takes from the string table) becomes DATA_DIR/bindings.def and
// DATA_DIR/defaults.dft; SOURCE_DIR/bindings.tra is parsed (so a damaged one
// stops the build) and copied; SOURCE_DIR/options.src becomes
// DATA_DIR/options.cfg.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/widgets/ovu_stringtable.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_options.h"

namespace {

bool read_text(const std::string &path, std::string &text)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) {
        fprintf(stderr, "settingsdata: cannot read %s\n", path.c_str());
        return false;
    }
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        text.append(block, n);
    fclose(file);
    return true;
}

// The devices of the machine that builds the data do not belong in it.
mt7_BindingDevices no_devices()
{
    mt7_BindingDevices devices;
    devices.mouseOpened = false;
    return devices;
}

bool write_bindings(mt7_BindingsConfig &config, const std::string &path)
{
    FILE *file = fopen(path.c_str(), "w");
    if (!file || config.Write(file, true) != 0) {
        fprintf(stderr, "settingsdata: cannot write %s\n", path.c_str());
        if (file)
            fclose(file);
        return false;
    }
    return fclose(file) == 0;
}

int bindings(const std::string &source, const std::string &out)
{
    std::string text;
    if (!read_text(source + "/defaults.bnd", text))
        return 1;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_StringTable strings(&err, 100);
    // STRING lines and comments are the tool's; the rest is the binding file.
    std::string body;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        int index = 0;
        char value[256] = "";
        if (sscanf(line.c_str(), "STRING %d \"%255[^\"]\"", &index, value) == 2) {
            strings.SetString(value, index);
            continue;
        }
        if (!line.empty() && line[0] == '#')
            continue;
        body += line + "\n";
    }

    mt7_QueryBindingDevices = no_devices;
    mt7_BindingsConfig config;
    int ui = 0;
    config.m_ui = &ui;
    config.SetStrings("POV Up", "POV Down", "POV Left", "POV Right", "None", "Mouse", "Joystick", &strings);
    // The translation first: reading a binding file keeps display names
    // but starts its links afresh.
    std::string translation;
    if (!read_text(source + "/bindings.tra", translation))
        return 1;
    std::string copy = translation;
    const int parsed = config.Read(&copy[0], static_cast<unsigned long>(copy.size()));
    if (parsed != 0 && parsed != 11) {
        fprintf(stderr, "settingsdata: bindings.tra does not parse (%d)\n", parsed);
        return 1;
    }
    FILE *file = fopen((out + "/bindings.tra").c_str(), "w");
    if (!file || fwrite(translation.data(), 1, translation.size(), file) != translation.size()) {
        if (file)
            fclose(file);
        return 1;
    }
    fclose(file);

    const int result = config.Read(&body[0], static_cast<unsigned long>(body.size()));
    if (result != 0) {
        fprintf(stderr, "settingsdata: defaults.bnd does not parse (%d)\n", result);
        return 1;
    }
    return write_bindings(config, out + "/bindings.def") && write_bindings(config, out + "/defaults.dft") ? 0 : 1;
}

int options(const std::string &source, const std::string &out)
{
    std::string text;
    if (!read_text(source + "/options.src", text))
        return 1;
    SimData data{};
    mt7_Options::SetDefaults(&data);
    mt7_Options writer;
    writer.Read(&text[0], static_cast<unsigned long>(text.size()), &data);
    FILE *file = fopen((out + "/options.cfg").c_str(), "w");
    if (!file || writer.Write(file, true, &data) != 0) {
        if (file)
            fclose(file);
        return 1;
    }
    return fclose(file) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s SOURCE_DIR DATA_DIR\n", argv[0]);
        return 2;
    }
    if (bindings(argv[1], argv[2]) != 0)
        return 1;
    return options(argv[1], argv[2]);
}
