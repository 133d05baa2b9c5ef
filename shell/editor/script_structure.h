// What ties one script line to another: a Goto or OnErr to its label, a For
// to its Next.
#ifndef BRISQUEL_SHELL_EDITOR_SCRIPT_STRUCTURE_H_
#define BRISQUEL_SHELL_EDITOR_SCRIPT_STRUCTURE_H_

#include <QString>
#include <map>

class QTextDocument;

namespace brisquel {

// The label a Goto or OnErr on `line` names, and where its name stands.
struct LabelUse {
  int start = -1;  // -1: the line names no label
  int length = 0;
  QString name;
};
LabelUse LabelUseIn(const QString& line);

// The first line (0-based) that defines the label `name`, as Goto finds
// it: exactly, case and trailing spaces included; -1 when none does.
int FindLabelLine(const QTextDocument& document, const QString& name);

// Each For line with its Next and each Next with its For, paired as the
// loops nest when they run. Lines without a partner are left out.
std::map<int, int> LoopPartners(const QTextDocument& document);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_SCRIPT_STRUCTURE_H_
