// The Insert menu as data: three sub-menus of keyword items, each with the
// command id it sends and the text it puts into the editor, and within each
// sub-menu the families its items are grouped in.
#ifndef BRISQUEL_SHELL_EDITOR_INSERT_TEMPLATES_H_
#define BRISQUEL_SHELL_EDITOR_INSERT_TEMPLATES_H_

#include <span>
#include <string_view>

namespace brisquel {

// What an item works on; each sub-menu shows its items family by family.
enum class InsertFamily {
  kWindows,
  kScriptWindows,  // windows a script opens and draws in, and handles
  kDialogs,
  kFiles,
  kKeysAndMouse,
  kFlow,
  kSystem,
  kText,
  kDateAndTime,
};

struct InsertItem {
  int id;
  const char* caption;
  const char* text;  // null: the caption itself is inserted
  bool new_column;   // started a new column of the long lists
  InsertFamily family;

  std::string_view Template() const { return text ? text : caption; }
};

struct InsertMenu {
  const char* title;
  std::span<const InsertItem> items;
  std::span<const InsertFamily> families;  // in the order they are shown
};

// The family's sub-menu title ("&Windows").
const char* FamilyTitle(InsertFamily family);

// In menu order: "&Command (A-M)", "Command (N-&Z)", "&Keyword".
std::span<const InsertMenu> InsertMenus();

// The item with command id `id`, or null.
const InsertItem* FindInsertItem(int id);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_INSERT_TEMPLATES_H_
