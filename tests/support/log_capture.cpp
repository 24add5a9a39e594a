/*
 * Registers a static callback as the log's sink, appends each line it receives under a mutex, and
 * answers whole-line and substring searches under that same mutex.
 */
#include "tests/support/log_capture.h"

#include <algorithm>

#include "host/mt7_log.h"

void Log_Capture::Collect(int, const char *line, void *context)
{
    Log_Capture *capture = static_cast<Log_Capture *>(context);
    std::lock_guard<std::mutex> hold(capture->m_lock);
    capture->Lines.push_back(line);
}

Log_Capture::Log_Capture()
{
    mt7_log_set_sink(Collect, this);
}

Log_Capture::~Log_Capture()
{
    mt7_log_set_sink(nullptr, nullptr);
}

bool Log_Capture::Has(const std::string &line) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
}

bool Log_Capture::Contains(const std::string &text) const
{
    // Takes no lock here, since Count locks m_lock itself and a std::mutex can't be locked twice
    // by one thread.
    return Count(text) > 0;
}

int Log_Capture::Count(const std::string &text) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A line holding the text twice still adds one.
    return static_cast<int>(std::count_if(Lines.begin(), Lines.end(),
                                          [&](const std::string &l) { return l.find(text) != std::string::npos; }));
}
