// The sound library's complaints about a missing device: one line in our
// log, none of its own on standard error.
#include "host/sound_library.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Everything written to standard error while it lives.
class Stderr_Capture {
public:
    Stderr_Capture()
    {
        // Text buffered before the capture goes to the real standard error and does not end up in
        // the file.
        fflush(stderr);
        m_file = tmpfile();
        // Keeps a second descriptor for the original target, since dup2 on the next line replaces
        // it.
        m_saved = dup(STDERR_FILENO);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~Stderr_Capture()
    {
        Restore();
        fclose(m_file);
    }
    std::string Text()
    {
        // Ends the capture before reading, which also flushes pending text into the file.
        Restore();
        std::string text;
        rewind(m_file);
        char block[512];
        size_t n;
        while ((n = fread(block, 1, sizeof block, m_file)) > 0)
            text.append(block, n);
        return text;
    }

private:
    void Restore()
    {
        // A negative descriptor means standard error is already back, as when the destructor runs
        // after Text.
        if (m_saved < 0)
            return;
        // Must come before dup2, or the buffered part of the captured text would go to the
        // restored stream.
        fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    FILE *m_file = nullptr;
    int m_saved = -1;
};

}   // namespace

TEST(SoundLibrary, AMissingDeviceSaysOneLineInTheLogAndNothingOnStandardError)
{
    void *alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa)
        GTEST_SKIP() << "no sound library on this machine";
    typedef int (*Open_Pcm)(void **pcm, const char *name, int stream, int mode);
    auto open_pcm = reinterpret_cast<Open_Pcm>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(open_pcm, nullptr);

    Log_Capture log;
    Stderr_Capture err;
    Quiet_Sound_Library();
    // Twice, as OpenAL's probe and SDL's open both do.
    for (int i = 0; i < 2; ++i) {
        void *pcm = nullptr;
        EXPECT_NE(open_pcm(&pcm, "mt7_no_such_device", 0, 0), 0);
    }
    const std::string said = err.Text();
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    int lines = 0;
    for (const std::string &line : log.Lines)
        lines += line.find("the sound library says") != std::string::npos;
    // Two failed opens give a single line, so the repeated complaint is not logged again.
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.Contains("mt7_no_such_device"));
    dlclose(alsa);
}
