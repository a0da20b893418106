// A picture written as a PNG file through the one save path: encoded in memory, saved whole or not at all.
#include "engine/render/png_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/base/safe_file.h"
#include "engine/render/image_library.h"

namespace engine {

namespace {

// An SDL_RWops that writes into a string (SDL's own memory RWops has a fixed size).
struct Sink {
    std::string bytes;
    // May lie past the end after a seek: sinkWrite then fills the gap with zeros, and sinkRead
    // returns 0.
    std::size_t at = 0;
};

Sink& sinkOf(SDL_RWops* ctx) { return *static_cast<Sink*>(ctx->hidden.unknown.data1); }

Sint64 SDLCALL sinkSize(SDL_RWops* ctx) { return Sint64(sinkOf(ctx).bytes.size()); }

Sint64 SDLCALL sinkSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
    Sink& s = sinkOf(ctx);
    // Any whence other than SET and CUR counts from the end: with 100 bytes held, an offset of -4
    // gives 96.
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s.at) : Sint64(s.bytes.size());
    const Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start");
    s.at = std::size_t(to);
    return to;
}

size_t SDLCALL sinkRead(SDL_RWops* ctx, void* ptr, size_t size, size_t num) {
    Sink& s = sinkOf(ctx);
    if (size == 0 || s.at >= s.bytes.size()) return 0;
    // Whole items only: with 10 bytes left and a size of 4, two items are read and the last 2
    // bytes stay unread.
    const size_t n = std::min(num, (s.bytes.size() - s.at) / size);
    std::memcpy(ptr, s.bytes.data() + s.at, n * size);
    s.at += n * size;
    return n;
}

size_t SDLCALL sinkWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    Sink& s = sinkOf(ctx);
    const size_t n = size * num;
    // Grows only when the write passes the end, so a write after a seek back replaces bytes in
    // place: 4 bytes at 33 of 100 leave the size at 100.
    if (s.at + n > s.bytes.size()) s.bytes.resize(s.at + n);
    std::memcpy(s.bytes.data() + s.at, ptr, n);
    s.at += n;
    return num;
}

int SDLCALL sinkClose(SDL_RWops* ctx) {
    // Frees the SDL_RWops alone: the Sink is a local of savePng, which still reads its bytes after
    // the close.
    SDL_FreeRW(ctx);
    return 0;
}

}  // namespace

bool savePng(SDL_Surface* picture, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    const img::Library* lib = img::load();
    if (!lib) return fail("SDL_image cannot be loaded");
    Sink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return fail(SDL_GetError());
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    // The 1 makes SDL_image close rw, through sinkClose, so rw must not be used or freed after
    // this call.
    if (lib->SavePNG_RW(picture, rw, 1) != 0) return fail(IMG_GetError());
    if (sink.bytes.empty()) return fail("the picture could not be encoded");
    std::string why;
    if (!saveFile(path, sink.bytes, &why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

}  // namespace engine
