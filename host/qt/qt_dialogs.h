// Dialogs as real windows on a display. When an answers file was given and
// still has lines, each dialog is answered from it by the same rules as
// without a display; once it is used up, the real dialog opens.
#ifndef BRISQUEL_HOST_QT_QT_DIALOGS_H_
#define BRISQUEL_HOST_QT_QT_DIALOGS_H_

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "host/dialogs.h"

class QFileDialog;

namespace brisquel {

class AnswerQueue;

class QtDialogs final : public DialogService {
 public:
  // `answered` answers from `answers`; both may be null; neither is owned.
  QtDialogs(AnswerQueue* answers, DialogService* answered)
      : answers_(answers), answered_(answered) {}

  using DialogService::MessageBox;
  DialogButton MessageBox(const MessageBoxRequest& request) override;
  bool InputBox(std::string_view prompt, std::string_view caption,
                std::string* text) override;
  bool ListBox(std::string_view prompt, std::string_view caption,
               const std::vector<std::string>& entries, bool multiple,
               std::vector<int>* chosen) override;
  bool FileDialog(const FileDialogRequest& request, std::string* path) override;

 private:
  bool Answered() const;

  AnswerQueue* answers_;
  DialogService* answered_;
};

// A file-type pair as the file dialog's filter: the description without a
// pattern list of its own, then the patterns (";" separated) in brackets.
QString QtNameFilter(const std::string& description,
                     const std::string& patterns);
QStringList QtNameFilters(
    const std::vector<std::pair<std::string, std::string>>& filters);

// Everything the file dialog is set to before it is shown: mode, options,
// filters that match without regard to case and hide other files, the
// current directory, the read-only box.
void ConfigureFileDialog(const FileDialogRequest& request, QFileDialog* dialog);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_QT_QT_DIALOGS_H_
