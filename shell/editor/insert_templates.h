// The Insert menu as data: three sub-menus of keyword items, each with the
// command id it sends and the text it puts into the editor.
#ifndef BRISQUEL_SHELL_EDITOR_INSERT_TEMPLATES_H_
#define BRISQUEL_SHELL_EDITOR_INSERT_TEMPLATES_H_

#include <span>
#include <string_view>

namespace brisquel {

struct InsertItem {
  int id;
  const char* caption;
  const char* text;  // null: the caption itself is inserted
  bool new_column;   // starts a new menu column

  std::string_view Template() const { return text ? text : caption; }
};

struct InsertMenu {
  const char* title;
  std::span<const InsertItem> items;
};

// In menu order: "&Command (A-M)", "Command (N-&Z)", "&Keyword".
std::span<const InsertMenu> InsertMenus();

// The item with command id `id`, or null.
const InsertItem* FindInsertItem(int id);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_INSERT_TEMPLATES_H_
