#pragma once
// A small window with the controls the keyboard and focus tests drive.

#include "platform/ui/DatePicker.h"
#include "platform/ui/Tag.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace uitest {

// Counts the focus-in events a widget receives.
class FocusCounter : public QObject {
public:
    explicit FocusCounter(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    int in = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) ++in;
        return false;
    }
};

class Form : public QWidget {
public:
    Form() {
        auto* lay = new QVBoxLayout(this);
        txtA = add(new QLineEdit, "txtA");
        txtB = add(new QLineEdit, "txtB");
        DTPDate = add(new ui::DatePicker(QStringLiteral("dd-MM-yyyy")), "DTPDate");
        txtGrid = add(new QLineEdit, "txtGrid");
        ui::setTag(txtGrid, ui::TagNoEnter);
        cboType = add(new QComboBox, "cboType");
        cboType->addItems({QStringLiteral("BO"), QStringLiteral("SC")});
        txtE = add(new QLineEdit, "txtE");
        cmdSave = add(new QPushButton(QStringLiteral("&Save")), "cmdSave");
        cmdCancel = add(new QPushButton(QStringLiteral("&Cancel")), "cmdCancel");
        connect(cmdSave, &QPushButton::clicked, this, [this] { ++saves; });
        connect(cmdCancel, &QPushButton::clicked, this, [this] { ++cancels; });
        (void)lay;
    }

    template <typename W> W* add(W* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        layout()->addWidget(w);
        return w;
    }

    QLineEdit* txtA;
    QLineEdit* txtB;
    ui::DatePicker* DTPDate;
    QLineEdit* txtGrid;
    QComboBox* cboType;
    QLineEdit* txtE;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    int saves = 0;
    int cancels = 0;
};

// Shows a window and makes it the active one (needed for focus under the offscreen platform).
inline bool showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Lets posted focus moves and popups run.
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

inline QString focusName() {
    const QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("<none>");
}

} // namespace uitest
