#pragma once
// What the document-service tests share: the sample company opened afresh for
// each test function, and the texts of a list's column.

#include "Fixture.h"
#include "docservices/ReportList.h"
#include "docservices/YearFiles.h"

#include <QStringList>

#include <memory>

namespace docservicestest {

class SampleCompany {
public:
    // A fresh copy of the sample folder with company 1, year 2 open; year
    // files an earlier test left open are forgotten first.
    void open() {
        docservices::YearFiles::reset();
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
    }
    void close() {
        docservices::YearFiles::reset();
        m_folder.reset();
    }

private:
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

inline QStringList column(const docservices::ReportList* list, int col) {
    QStringList out;
    for (int i = 0; i < list->rowCount(); ++i)
        out << list->text(i, col);
    return out;
}

} // namespace docservicestest
