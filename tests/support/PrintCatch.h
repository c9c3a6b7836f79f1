#pragma once
// Stands in for a print window: registers a plain window under the print
// window's name that keeps what its opener handed it.

#include "core/HandOver.h"
#include "core/WindowRegistry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace testsupport {

struct PrintCatch {
    DocHandOver handed;
    QPointer<QWidget> window;

    explicit PrintCatch(const QString& name, WindowRegistry::Kind kind = WindowRegistry::Kind::Separate) {
        WindowRegistry::add(name, kind, [this](const DocHandOver& h) {
            handed = h;
            window = new QWidget;
            return window.data();
        });
    }
    ~PrintCatch() {
        WindowRegistry::clear();
        delete window.data();
    }
    PrintCatch(const PrintCatch&) = delete;
    PrintCatch& operator=(const PrintCatch&) = delete;
};

} // namespace testsupport
