#pragma once
// A library opened by its file name when the game first needs it rather than with the program:
// on Linux desktops every library linked to the program is mapped and relocated at exec, before
// the first picture, whether the run needs it or not. Each user keeps a table of the functions
// it calls and fills it with get(); where the library is linked as usual, the table holds the
// linked functions instead.
#include <SDL_loadso.h>

namespace engine {

class LibraryByName {
public:
    // Opens the library (SDL_GetError() says why when it cannot). It stays loaded for the
    // rest of the run: what it made may still be in use at exit.
    explicit LibraryByName(const char* file) : so_(SDL_LoadObject(file)), ok_(so_ != nullptr) {}

    // The function called name, or nullptr (then ok() turns false).
    template <class Fn>
    void get(Fn*& fn, const char* name) {
        fn = so_ ? reinterpret_cast<Fn*>(SDL_LoadFunction(so_, name)) : nullptr;
        ok_ = ok_ && fn != nullptr;
    }

    // Whether the library opened and every function asked for was found.
    bool ok() const { return ok_; }

private:
    void* so_;
    bool ok_;
};

}  // namespace engine
