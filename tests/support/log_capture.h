// Log_Capture: collects the lines the host's log passes while it lives, so
// a test can check the message a failure reported. One at a time.
#pragma once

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
    std::vector<std::string> Lines;
};
