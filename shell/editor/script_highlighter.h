// Colours each line of the script editor from its tokens, and marks what
// the runner would not read as it looks: a tab in the indent, an unknown
// command, the part of a line past the 255 bytes the runner reads.
#ifndef BRISQUEL_SHELL_EDITOR_SCRIPT_HIGHLIGHTER_H_
#define BRISQUEL_SHELL_EDITOR_SCRIPT_HIGHLIGHTER_H_

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <string>
#include <vector>

#include "shell/editor/color_scheme.h"
#include "shell/editor/script_tokens.h"

namespace brisquel {

// The line as the tokenizer takes it: one character per UTF-16 unit, any
// character outside ASCII replaced by a letter.
std::string TokenizableLine(const QString& text);

// Tokens of a line of the editor, with the problem of an over-long line.
std::vector<ScriptToken> EditorLineTokens(const QString& text);

class ScriptHighlighter final : public QSyntaxHighlighter {
 public:
  explicit ScriptHighlighter(QTextDocument* document);

  void SetColors(const EditorColors& colors);
  QTextCharFormat FormatOf(TokenKind kind) const;

 protected:
  void highlightBlock(const QString& text) override;

 private:
  EditorColors colors_;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_SCRIPT_HIGHLIGHTER_H_
