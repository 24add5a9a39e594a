// Movies for tests: MPEG-1 streams of flat-coloured macroblocks written by
// our own writer into a temporary folder, a UI root with a memory map (so
// that movie names find their format), and 16-bit surface pixel reading.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/core/ovu_memmap.h"
#include "common/core/ovu_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/mpeg1_writer.h"

// Writes a stream of pictures of one pattern: colour(column, row) per
// macroblock. One more picture follows the last, as the decoder shows a
// picture only when the next one begins.
template <typename F>
std::string Write_Movie(const Temp_Dir &dir, const std::string &name, int width, int height, int pictures,
                        F colour, mpeg1::PictureRate rate = mpeg1::kRate25)
{
    mpeg1::StreamSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rate = rate;
    spec.minimumBytes = 4096;
    mpeg1::Picture picture;
    for (int row = 0; row < height / mpeg1::kMacroblockSize; ++row)
        for (int column = 0; column < width / mpeg1::kMacroblockSize; ++column)
            picture.macroblocks.push_back(colour(column, row));
    const std::vector<uint8_t> bytes =
        mpeg1::WriteStream(spec, std::vector<mpeg1::Picture>(static_cast<size_t>(pictures) + 1, picture));
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
}

inline mpeg1::Yuv Rgb(uint32_t rgb)
{
    return mpeg1::RgbToYuv(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb));
}

// The 8-bit components of a 5-6-5 or 5-5-5 pixel of an SDL surface.
inline void Read_Rgb(SDL_Surface *s, int x, int y, int *r, int *g, int *b)
{
    const Uint16 v = static_cast<const Uint16 *>(s->pixels)[y * s->pitch / 2 + x];
    const SDL_PixelFormat *f = s->format;
    *r = ((v & f->Rmask) >> f->Rshift) << f->Rloss;
    *g = ((v & f->Gmask) >> f->Gshift) << f->Gloss;
    *b = ((v & f->Bmask) >> f->Bshift) << f->Bloss;
}

class MovieFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // SDL converts the decoder's pictures only once a video mode is set,
        // as the UI root does.
        ASSERT_NE(SDL_SetVideoMode(640, 480, 16, 0), nullptr) << SDL_GetError();
        OVU_ERRCODE err = -99;
        ui = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, nullptr);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        memMap = new ovu_MemMap;
        ui->RegisterObject(memMap);
    }
    void TearDown() override
    {
        delete memMap;
        delete ui;
        SDL_Quit();
    }

    Temp_Dir dir;
    ovu_UI *ui = nullptr;
    ovu_MemMap *memMap = nullptr;
};
