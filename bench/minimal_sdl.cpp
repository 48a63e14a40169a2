// The yardstick for the window's key-to-frame time: the least an SDL2
// program can do, a 1280 x 960 window surface filled anew and presented on
// every key. Titled like the program so that window_probe finds it.
#include <SDL.h>

#include <cstdint>

int main(int /*argc*/, char** /*argv*/) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("CHIROVISTA", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
  if (window == nullptr) return 1;
  std::uint32_t shade = 0x202020;
  for (SDL_Event event; SDL_WaitEvent(&event) != 0;) {
    if (event.type == SDL_QUIT) break;
    if (event.type != SDL_KEYDOWN && event.type != SDL_WINDOWEVENT) continue;
    if (event.type == SDL_KEYDOWN) shade ^= 0x5F5F5F;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) continue;
    SDL_FillRect(surface, nullptr, shade);
    SDL_UpdateWindowSurface(window);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
