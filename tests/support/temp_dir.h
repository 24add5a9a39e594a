// A fresh directory under the system's temporary folder, removed with all it
// holds when the object goes.
#pragma once

#include <string>

class Temp_Dir {
public:
    Temp_Dir();
    ~Temp_Dir();
    Temp_Dir(const Temp_Dir &) = delete;
    Temp_Dir &operator=(const Temp_Dir &) = delete;

    const std::string &path() const { return path_; }
    // path()/name
    std::string file(const std::string &name) const;
    // Writes the text to path()/name (folders on the way are made) and
    // returns the full name.
    std::string write(const std::string &name, const std::string &text) const;

private:
    std::string path_;
};

// The whole content of a file ("" when it does not open).
std::string Read_File(const std::string &name);
