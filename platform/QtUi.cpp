/*
 * Shows the program's message boxes and file dialogs with Qt widgets while taking Windows-style
 * requests. MB_ bits choose the icon and buttons, ID values come back as answers, and OFN_ flags
 * and a pipe-separated filter string set up the file dialog. ShowMessageBox pairs each answer with
 * its Qt button and maps the clicked button back to its answer. ShowFileDialog converts the filter
 * with NameFilters and reopens the dialog until an accepted path passes the folder check or the
 * user cancels.
 */
#include "platform/QtUi.h"

#include "platform/ModalDialog.h"
#include "platform/TVQFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QWidget* DialogParent()
{
    // A box opened while a dialog is up stacks over that dialog, not the main window; with no
    // active window the parent is null and the box stands alone.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon IconFor(unsigned type)
{
    // Only the icon bits of type count; any other icon value, or none, shows no icon.
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QAbstractButton* AddButton(QMessageBox& box, int answer)
{
    // Try Again and Continue have no standard Qt button, so they get text buttons in the accept
    // role; an unknown answer shows as Ok.
    switch (answer) {
    case IDOK: return box.addButton(QMessageBox::Ok);
    case IDCANCEL: return box.addButton(QMessageBox::Cancel);
    case IDABORT: return box.addButton(QMessageBox::Abort);
    case IDRETRY: return box.addButton(QMessageBox::Retry);
    case IDIGNORE: return box.addButton(QMessageBox::Ignore);
    case IDYES: return box.addButton(QMessageBox::Yes);
    case IDNO: return box.addButton(QMessageBox::No);
    case IDTRYAGAIN: return box.addButton(QObject::tr("&Try Again"), QMessageBox::AcceptRole);
    case IDCONTINUE: return box.addButton(QObject::tr("&Continue"), QMessageBox::AcceptRole);
    default: return box.addButton(QMessageBox::Ok);
    }
}

// The answer when the box is closed without a button: Cancel where there is
// one, the only button of a one-button box, otherwise No or the last button.
int EscapeAnswer(const std::vector<int>& answers)
{
    // For Yes/No/Cancel this gives Cancel, for Yes/No it gives No, and for Abort/Retry/Ignore it
    // gives the last, Ignore.
    for (int wanted : {IDCANCEL, IDNO})
        for (int a : answers)
            if (a == wanted)
                return a;
    return answers.back();
}

QString PatternsInQtForm(QString patterns)
{
    // Example: "*.txt; *.*" gives "*.txt *", because Qt's "*.*" would only match names containing
    // a dot.
    QStringList parts = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : parts) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))  // every file, dotted or not
            p = QStringLiteral("*");
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

QStringList QtUi::NameFilters(const QString& windowsFilter)
{
    QStringList result;
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    // Entries come in description/pattern pairs, and a lone trailing part is ignored. "A
    // (*.a)|*.a|All|*.*||" splits into six parts, giving "A (*.a)" and "All (*)"; the empty
    // description at index 4 then ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;  // "||" ends the list
        const QString patterns = PatternsInQtForm(parts[i + 1]);
        // A bracketed list already in the description is dropped, so the real patterns replace it
        // instead of appearing twice.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        result << QStringLiteral("%1 (%2)").arg(description, patterns.isEmpty() ? QStringLiteral("*") : patterns);
    }
    return result;
}

int QtUi::ShowMessageBox(const QString& text, const QString& caption, unsigned type)
{
    QMessageBox box(IconFor(type), caption, text, QMessageBox::NoButton, DialogParent());
    box.setWindowModality(Qt::ApplicationModal);
    // Each Qt button is kept with its answer, so the clicked button can be mapped back after exec.
    const std::vector<int> answers = ButtonAnswers(type);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int answer : answers)
        buttons.emplace_back(AddButton(box, answer), answer);
    const int defaultAnswer = DefaultAnswer(type);
    const int escapeAnswer = EscapeAnswer(answers);
    for (const auto& [button, answer] : buttons) {
        if (answer == defaultAnswer)
            box.setDefaultButton(qobject_cast<QPushButton*>(button));
        if (answer == escapeAnswer)
            box.setEscapeButton(button);
    }
    box.exec();
    // When no listed button reports the click, the escape answer is returned.
    for (const auto& [button, answer] : buttons)
        if (button == box.clickedButton())
            return answer;
    return escapeAnswer;
}

int QtUi::RunDialog(ModalDialog& dialog)
{
    return dialog.RunModal();
}

FileDialogResult QtUi::ShowFileDialog(const FileDialogRequest& request)
{
    QString title = request.title;
    if (title.isEmpty())
        title = request.open ? QObject::tr("Open") : QObject::tr("Save As");
    QFileDialog dialog(DialogParent(), title, request.initialFolder);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Must-exist applies only when opening; a save dialog always takes any name.
    const bool mustExist = request.open && (request.flags & OFN_FILEMUSTEXIST);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the prompt is turned off unless
    // OFN_OVERWRITEPROMPT is set.
    if (!(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);

    const QStringList filters = NameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1; 0, or an index past the end, selects the first filter.
        dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.front()));
        // The typed name's extension follows the chosen file type.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request, filters](const QString& chosen) {
            // The name field is looked up by its Qt object name each time a filter is chosen; when
            // it is missing, or NameForType answers empty, the typed name stays as it is.
            auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!nameEdit)
                return;
            // A filter not in the list gives index 0.
            const int index = int(filters.indexOf(chosen)) + 1;
            const QString name = CTVQFileDialog::NameForType(nameEdit->text(), request.filter, index);
            if (!name.isEmpty())
                nameEdit->setText(name);
        });
    }
    QString suffix = request.defaultExtension;
    // setDefaultSuffix takes the extension without its dot: ".txt" becomes "txt".
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    FileDialogResult result;
    // Cancel or an empty selection ends the loop and leaves result as constructed; a refused path
    // shows the warning and then reopens the dialog.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().front();
        // Qt accepts a name in a folder that does not exist; refuse it when asked to.
        if ((request.flags & OFN_PATHMUSTEXIST) && !QFileInfo(path).absoluteDir().exists()) {
            QMessageBox::warning(&dialog, title,
                                 QObject::tr("%1\nPath does not exist.\nCheck the path and try again.")
                                     .arg(QDir::toNativeSeparators(path)));
            continue;
        }
        result.answer = IDOK;
        result.path = path;
        // The index is reported from 1; a selected filter that is not found in the list still
        // gives 1.
        result.filterIndex = std::max<int>(1, filters.indexOf(dialog.selectedNameFilter()) + 1);
        break;
    }
    return result;
}
