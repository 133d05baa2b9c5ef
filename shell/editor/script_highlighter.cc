#include "shell/editor/script_highlighter.h"

#include <QFont>

#include "base/text.h"
#include "interp/statement.h"

namespace brisquel {

std::string TokenizableLine(const QString& text) {
  std::string line;
  line.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    // A character outside the 16-bit range is two units and becomes "xx", so the positions after
    // it still agree.
    line.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : 'x');
  }
  return line;
}

std::vector<ScriptToken> EditorLineTokens(const QString& text) {
  std::vector<ScriptToken> tokens = TokenizeLine(TokenizableLine(text));
  QByteArray bytes = text.toUtf8();
  // The limit counts UTF-8 bytes, but tokens count UTF-16 units, so the kept part is converted
  // back to measure it: 300 ASCII letters give a problem at 255 of length 45.
  if (bytes.size() <= kMaxTextBytes) return tokens;
  // The runner reads the first 255 bytes; where do they end in the text?
  int kept = QString::fromUtf8(
                 CutUtf8(std::string_view(bytes.constData(), bytes.size()),
                         kMaxTextBytes))
                 .size();
  // Appended last, this token may overlap earlier ones and start before them, so the result is not
  // strictly in order.
  tokens.push_back({kept, static_cast<int>(text.size()) - kept,
                    TokenKind::kProblem,
                    "The runner reads only the first 255 bytes of a line: "
                    "this part is left out."});
  return tokens;
}

ScriptHighlighter::ScriptHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document), colors_(ColorsFor(false)) {}

void ScriptHighlighter::SetColors(const EditorColors& colors) {
  colors_ = colors;
  // Lines already coloured hold copies of the old colours and would keep them until edited.
  rehighlight();
}

QTextCharFormat ScriptHighlighter::FormatOf(TokenKind kind) const {
  QTextCharFormat format;
  switch (kind) {
    case TokenKind::kCommand:
      format.setForeground(colors_.command);
      format.setFontWeight(QFont::Bold);
      break;
    case TokenKind::kKeyword: format.setForeground(colors_.keyword); break;
    case TokenKind::kVariable: format.setForeground(colors_.variable); break;
    case TokenKind::kString: format.setForeground(colors_.string); break;
    case TokenKind::kNumber: format.setForeground(colors_.number); break;
    case TokenKind::kLabel:
      format.setForeground(colors_.label);
      format.setFontWeight(QFont::Bold);
      break;
    case TokenKind::kComment:
      format.setForeground(colors_.comment);
      format.setFontItalic(true);
      break;
    case TokenKind::kProblem:
      // Only underline properties are set here, so merging this format leaves the text's colour
      // and weight alone.
      format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      format.setUnderlineColor(colors_.problem);
      break;
  }
  return format;
}

void ScriptHighlighter::highlightBlock(const QString& text) {
  std::vector<ScriptToken> tokens = EditorLineTokens(text);
  for (const ScriptToken& token : tokens) {
    if (token.kind != TokenKind::kProblem) {
      setFormat(token.start, token.length, FormatOf(token.kind));
    }
  }
  // Problems underline whatever colour is there already.
  for (const ScriptToken& token : tokens) {
    if (token.kind != TokenKind::kProblem) continue;
    QTextCharFormat problem = FormatOf(TokenKind::kProblem);
    // setFormat replaces a format, and one problem may span several, so each character is merged
    // separately.
    for (int i = token.start; i < token.start + token.length; ++i) {
      QTextCharFormat merged = format(i);
      merged.merge(problem);
      setFormat(i, 1, merged);
    }
  }
}

}  // namespace brisquel
