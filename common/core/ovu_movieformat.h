// ovu_MpegMovieFormat: the format object a memory map hands out for an MPEG
// movie file. The movie opens its file through the decoder itself, so Load
// has nothing to do. The format also looks at the start of a file before it
// goes to the decoder, which does not return from some truncated streams,
// and reads the picture rate a stream declares. Main thread only.
#pragma once

#include <cstddef>

#include "common/core/ovu_fileformat.h"

class ovu_Movie;

class ovu_MpegMovieFormat : public ovu_FileFormat {
public:
    // How far into a file the sequence header is looked for.
    static const std::size_t kHeaderSearchBytes = 4096;

    ovu_MpegMovieFormat() = default;
    ~ovu_MpegMovieFormat() override = default;

    // Largest picture side accepted.
    static const unsigned kMaxPictureSide = 1024;

    // 0: the movie loads itself.
    virtual OVU_ERRCODE Load(char *name, ovu_Movie *movie);

    // Whether the bytes begin an MPEG video or system stream with a whole,
    // sane sequence header (sides 1..kMaxPictureSide, a defined rate, the
    // marker bit) followed by the start of a picture.
    static bool LooksPlayable(const unsigned char *bytes, std::size_t length);
    // The same for the start of a file; false when it cannot be read.
    static bool LooksPlayable(const char *path);

    // The pictures per second of the first sequence header in the bytes, or
    // 0 when there is none or its rate code is not a defined one.
    static double DeclaredPictureRate(const unsigned char *bytes, std::size_t length);
    // The same for the start of a file; 0 when it cannot be read.
    static double DeclaredPictureRate(const char *path);
};
