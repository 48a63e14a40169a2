#include "menus/menu_pictures.h"

#include <string>

#include "menus/menu_catalogue.h"

namespace chirovista {

std::vector<ScreenPicture> MenuPictures() {
  std::vector<ScreenPicture> pictures;
  for (std::size_t i = 0; i < kMenuCatalogue.size(); ++i) {
    // The title as the screen's words read it: without its padding.
    std::string title(kMenuCatalogue[i].title);
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    pictures.push_back({title, "The drawn left hand, with " +
                                   std::string(kSpokenLineNames[i]) +
                                   " highlighted"});
  }
  return pictures;
}

}  // namespace chirovista
