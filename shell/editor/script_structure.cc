/*
 * Finds the lines that belong together by scanning the document afresh on each call, keeping no
 * state between calls. For a jump, the name from LabelUseIn goes to FindLabelLine; loops are
 * paired in one pass by LoopPartners.
 */
#include "shell/editor/script_structure.h"

#include <QTextBlock>
#include <QTextDocument>
#include <vector>

#include "commands/command_table.h"
#include "shell/editor/script_highlighter.h"

namespace brisquel {
namespace {

// The rest of a label line after its `:`, or nothing.
bool LabelOfLine(const QString& line, QString* name) {
  int pos = 0;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size() || line[pos] != ':') return false;
  *name = line.mid(pos + 1);
  return true;
}

}  // namespace

LabelUse LabelUseIn(const QString& line) {
  std::string tokenizable = TokenizableLine(line);
  for (const ScriptToken& token : TokenizeLine(tokenizable)) {
    // A label line yields the same token kind but starts with `:`, so it is skipped. "Goto Loop"
    // gives start 5, length 4, with the name cut from the original line to keep its non-ASCII
    // letters.
    if (token.kind == TokenKind::kLabel && tokenizable[token.start] != ':') {
      return LabelUse{token.start, token.length,
                      line.mid(token.start, token.length)};
    }
  }
  return LabelUse();
}

int FindLabelLine(const QTextDocument& document, const QString& name) {
  // Without this, an empty name would match a line holding only `:`.
  if (name.isEmpty()) return -1;
  QString defined;
  for (QTextBlock block = document.begin(); block.isValid();
       block = block.next()) {
    if (LabelOfLine(block.text(), &defined) && defined == name) {
      return block.blockNumber();
    }
  }
  return -1;
}

std::map<int, int> LoopPartners(const QTextDocument& document) {
  static const int kFor = CommandNumber("FOR");
  static const int kNext = CommandNumber("NEXT");
  std::map<int, int> partners;
  std::vector<int> open;
  for (QTextBlock block = document.begin(); block.isValid();
       block = block.next()) {
    int command = Commands().MatchKeyword(TokenizableLine(block.text()));
    if (command == kFor) {
      open.push_back(block.blockNumber());
    } else if (command == kNext && !open.empty()) {
      partners[open.back()] = block.blockNumber();
      partners[block.blockNumber()] = open.back();
      open.pop_back();
    }
  }
  return partners;
}

}  // namespace brisquel
