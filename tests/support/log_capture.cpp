#include "tests/support/log_capture.h"

#include <algorithm>

#include "host/mt7_log.h"

namespace {
void collect(int, const char *line, void *context)
{
    static_cast<Log_Capture *>(context)->Lines.push_back(line);
}
} // namespace

Log_Capture::Log_Capture()
{
    mt7_log_set_sink(collect, this);
}

Log_Capture::~Log_Capture()
{
    mt7_log_set_sink(nullptr, nullptr);
}

bool Log_Capture::Has(const std::string &line) const
{
    return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
}

bool Log_Capture::Contains(const std::string &text) const
{
    return std::any_of(Lines.begin(), Lines.end(),
                       [&](const std::string &l) { return l.find(text) != std::string::npos; });
}
