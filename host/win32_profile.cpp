/*
 * Looks up one value by reading the file from the top on each call, with nothing cached between
 * calls. The default is prepared first and a matching line replaces it, so every path ends in
 * Copy_Out, which cuts and terminates the result.
 */
#include "host/win32_profile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

std::string Trim(const std::string &s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

unsigned long Copy_Out(const std::string &value, char *out, unsigned long size)
{
    if (!out || size == 0)
        return 0;
    const size_t n = value.size() < size - 1 ? value.size() : size - 1;
    memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<unsigned long>(n);
}

} // namespace

unsigned long GetPrivateProfileString(const char *section, const char *key, const char *defaultValue,
                                      char *out, unsigned long size, const char *fileName)
{
    const std::string fallback = defaultValue ? defaultValue : "";
    FILE *file = (section && key && fileName) ? fopen(fileName, "r") : nullptr;
    if (!file)
        return Copy_Out(fallback, out, size);
    bool inSection = false;
    char line[1024];
    std::string value = fallback;
    while (fgets(line, sizeof line, file)) {
        // Trimming also removes the line end that fgets keeps.
        const std::string text = Trim(line);
        if (!text.empty() && text[0] == '[') {
            const size_t close = text.find(']');
            // "[Video]" has its bracket at 6, so substr(1, 5) gives "Video". A header without a
            // closing bracket ends the current section.
            inSection = close != std::string::npos && strcasecmp(text.substr(1, close - 1).c_str(), section) == 0;
            continue;
        }
        // The split is at the first equals sign, so "a = b=c" gives the value "b=c".
        const size_t equals = text.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        if (strcasecmp(Trim(text.substr(0, equals)).c_str(), key) == 0) {
            value = Trim(text.substr(equals + 1));
            // The first match wins over later duplicates.
            break;
        }
    }
    fclose(file);
    return Copy_Out(value, out, size);
}
