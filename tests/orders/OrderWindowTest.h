#pragma once
// Shared set-up of the order window tests: the sample company opened on a
// fixed day, keys typed as a user types them, and the window under test.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Keys.h"
#include "Session.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "docservices/YearFiles.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace ordertest {

using testsupport::count;
using testsupport::enter;
using testsupport::focusName;
using testsupport::keyTarget;
using testsupport::press;
using testsupport::settle;
using testsupport::type;

// An employee account ("ZZ STAFF", code "ZS1", id 60) of a group whose type is
// spelt "EMPLY": the party lists offer it, so their look-ups must take it.
inline void addEmployeeAccount() {
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, NewId, ActGrpName, ActGrpType) "
                       "VALUES (40, 1, 'STAFF', 'EMPLY')"));
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId, ActUsrCode1) "
                       "VALUES (60, 1, 'ZZ STAFF', 40, 'ZS1')"));
}

// From a new order's header: Enter to the party box, its code typed, then
// Enter on to the lines.
inline void partyThenToTheLines(const QString& code) {
    while (focusName() != QLatin1String("TxtParty"))
        enter();
    type(code);
    enter();
    enter();
    while (focusName() != QLatin1String("fg"))
        enter();
}

// The window under test on the sample company (year 2, user 1, today 4 May
// 2026); a test class takes it as its second base.
template <typename W> class WindowSession {
protected:
    void start() {
        testsupport::coreSwitches().fixToday(QDate(2026, 5, 4));
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
        Globals::intUserId = 1;
        // The prompt is answered with the sample company's edit/delete password.
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    }

    void finish() {
        delete m_w;
        m_w = nullptr;
        VLChkRgt::setEdtDelPassPrompt({});
        docservices::YearFiles::reset();
        m_folder.reset();
        testsupport::coreSwitches().releaseToday();
    }

    bool open() {
        m_w = new W;
        return testsupport::showActive(m_w);
    }

    template <typename T> T* child(const char* name) {
        T* c = m_w->template findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }

    std::unique_ptr<testsupport::ProgramFolder> m_folder;
    W* m_w = nullptr;
};

} // namespace ordertest
