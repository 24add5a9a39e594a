// A disk that takes a set number of bytes more and then reports itself full:
// while the object lives, the player's files are written through it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

#include "shell/data/mt7_datafile.h"

class Filling_Disk {
public:
    explicit Filling_Disk(size_t room = 0)
    {
        Room() = room;
        mt7_SaveFileWrite = Write;
    }
    ~Filling_Disk() { mt7_SaveFileWrite = ::write; }
    Filling_Disk(const Filling_Disk &) = delete;
    Filling_Disk &operator=(const Filling_Disk &) = delete;

    void Set_Room(size_t room) { Room() = room; }

private:
    static size_t &Room()
    {
        static size_t room = 0;
        return room;
    }
    static ssize_t Write(int fd, const void *data, size_t size)
    {
        if (Room() == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = size < Room() ? size : Room();
        Room() -= n;
        return ::write(fd, data, n);
    }
};
