/*
 * Shows the toolkit's message boxes as application-modal Qt boxes, parented to the active form
 * where it accepts them, and closes any open box or menu on request.
 */
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "backends/linux/qt/peer_form.h"
#include "backends/linux/qt/qt_toolkit.h"

namespace qt {

namespace {

// The program's texts break lines with a lone carriage return, as the Windows boxes read them.
QString BoxText(const std::string& text) {
    QString converted = QString::fromStdString(text);
    // The pair goes first: "a\r\nb" becomes "a\nb", where replacing lone returns first would give
    // "a\n\nb".
    converted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

int RunBox(QMessageBox& box) {
    // Modal for the whole program, and raised and activated before exec, so a box without a parent
    // still comes to the front.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.raise();
    box.activateWindow();
    return box.exec();
}

}  // namespace

QWidget* QtToolkit::BoxParent() const {
    // Only an active window that is one of our forms and TakesBoxes() parents a box; otherwise the
    // box is a top-level window.
    QWidget* active = QApplication::activeWindow();
    const auto ours = std::find_if(forms_.begin(), forms_.end(), [active](FormWidget* widget) {
        return widget->TakesBoxes() && widget->Widget() == active;
    });
    return ours == forms_.end() ? nullptr : active;
}

void QtToolkit::ShowNotice(const std::string& title, const std::string& text) {
    // A notice never takes a parent.
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title), BoxText(text), QMessageBox::Ok);
    RunBox(box);
}

void QtToolkit::ShowMessage(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), BoxText(text), QMessageBox::Ok,
                    BoxParent());
    RunBox(box);
}

bool QtToolkit::AskYesNo(const std::string& title, const std::string& text,
                         const forms::YesNoCaptions& captions) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), BoxText(text),
                    QMessageBox::Yes | QMessageBox::No, BoxParent());
    // The captions replace the standard texts; Enter gives Yes, Escape gives No, and true comes
    // only from Yes.
    box.button(QMessageBox::Yes)->setText(QString::fromStdString(captions.yes));
    box.button(QMessageBox::No)->setText(QString::fromStdString(captions.no));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return RunBox(box) == QMessageBox::Yes;
}

// An open box ends as No (a question) or dismissed, an open menu closes without a choice.
void QtToolkit::EndModalLoops() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        // done(No) ends the box's exec, so a pending AskYesNo returns false; hidden widgets are
        // skipped.
        if (auto* box = qobject_cast<QMessageBox*>(widget)) box->done(QMessageBox::No);
        if (auto* menu = qobject_cast<QMenu*>(widget)) menu->hide();
    }
}

}  // namespace qt
