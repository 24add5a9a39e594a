// Log_Capture: collects the lines the host's log passes while it lives, so
// a test can check the message a failure reported. One at a time. Another
// thread may log while the test asks Has or Contains; read Lines directly
// only once the threads that log are done.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class Log_Capture {
public:
    Log_Capture();
    ~Log_Capture();
    Log_Capture(const Log_Capture &) = delete;
    Log_Capture &operator=(const Log_Capture &) = delete;

    bool Has(const std::string &line) const;
    // True when some line holds the text.
    bool Contains(const std::string &text) const;
    // How many lines hold the text.
    int Count(const std::string &text) const;
    std::vector<std::string> Lines;

private:
    static void Collect(int level, const char *line, void *context);
    mutable std::mutex m_lock;
};
