/*
 * Turns drawing calls into PDF page streams and writes them to the output device with the fonts,
 * page tree and cross references they need. Drawing appends operators to one page buffer; ending
 * the page hands that buffer to two compressing threads, and the finished streams come back in
 * page order, so only the drawing thread touches the device. Object numbers are given out before
 * the objects are written, and the byte offset of each is noted as it starts. Drawing also marks
 * the glyphs used per font, so fonts are subset and written at the end. Calls run beginPage,
 * drawing, endPage, with late contents drawn between pages, and finish last.
 */
#include "platform/report/PdfWriter.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include <zlib.h>

namespace report {

namespace {

// PDF readers take reals up to about 3.4e38 but place nothing usefully
// beyond a page of 200 inches; definitions are held to their page, so only a
// fault reaches this bound, and it must not overflow the conversion below.
constexpr double kMaxNumber = 1e9;

// Points with two decimals, without the cost of a general float formatter;
// returns the end of what was written (at most 24 characters).
char* numTo(char* p, double v) {
    // A NaN or an infinity would make llround's result unspecified, so it is written as 0.
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -kMaxNumber, kMaxNumber);
    // Works in whole hundredths: 12.5 becomes 1250 and is written "12.5", 3.07 becomes 307 and
    // "3.07". A value such as -0.004 rounds to 0 before the sign is tested, so "-0" does not
    // appear.
    qint64 c = qint64(std::llround(v * 100.0));
    if (c < 0) {
        *p++ = '-';
        c = -c;
    }
    char digits[24];
    int n = 0;
    qint64 whole = c / 100;
    const int frac = int(c % 100);
    // Digits come out lowest first and are turned round below; do-while gives a value below 1 its
    // leading "0".
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (n)
        *p++ = digits[--n];
    if (frac) {
        *p++ = '.';
        *p++ = char('0' + frac / 10);
        // A trailing zero is dropped to keep page streams short: hundredths of 50 give ".5", of 7
        // give ".07".
        if (frac % 10) *p++ = char('0' + frac % 10);
    }
    return p;
}

// Appends through a pointer and a length, which both std::string (page contents) and QByteArray
// (objects) accept.
template <class Buffer> void num(Buffer& out, double v) {
    char buf[24];
    out.append(buf, numTo(buf, v) - buf);
}

// Writes the low 16 bits as four hex digits; higher bits are dropped, so a character above U+FFFF
// must be split into surrogates first.
char* hex4To(char* p, quint32 v) {
    static const char digits[] = "0123456789ABCDEF";
    p[0] = digits[(v >> 12) & 15];
    p[1] = digits[(v >> 8) & 15];
    p[2] = digits[(v >> 4) & 15];
    p[3] = digits[v & 15];
    return p + 4;
}

template <class Buffer> void hex4(Buffer& out, quint32 v) {
    char buf[4];
    out.append(buf, hex4To(buf, v) - buf);
}

constexpr int kDeflateLevel = 3;

// A zlib compressor kept for its thread and reset for each stream: one made
// for every page would take, clear and give back its buffers each time.
class Compressor {
public:
    // When zlib cannot start, run() returns nothing and deflate() below takes its other path.
    Compressor() { m_ready = deflateInit(&m_z, kDeflateLevel) == Z_OK; }
    ~Compressor() {
        if (m_ready) deflateEnd(&m_z);
    }
    // zlib's internal state points back to its z_stream, so a copied object would not work.
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // The zlib stream of the data; empty when it could not be made.
    QByteArray run(const char* data, qsizetype size) {
        // zlib counts input in uInt, so a larger block is refused here instead of being cut short
        // by the cast.
        if (!m_ready || size > qsizetype(std::numeric_limits<uInt>::max())) return {};
        // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can
        // complete without growing the buffer.
        QByteArray out(qsizetype(deflateBound(&m_z, uLong(size))), Qt::Uninitialized);
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_z.avail_in = uInt(size);
        m_z.next_out = reinterpret_cast<Bytef*>(out.data());
        m_z.avail_out = uInt(out.size());
        const bool done = ::deflate(&m_z, Z_FINISH) == Z_STREAM_END;
        out.truncate(done ? qsizetype(m_z.total_out) : 0);
        // Resetting keeps zlib's buffers for the next stream and also clears the state after a
        // failed one. If even that fails, later calls return empty at once.
        m_ready = deflateReset(&m_z) == Z_OK;
        return out;
    }

private:
    z_stream m_z{};
    bool m_ready = false;
};

// Compresses on the calling thread. Even empty input yields a few bytes of zlib stream, so an
// empty result from the compressor means failure and leads to qCompress.
QByteArray deflate(const char* data, qsizetype size) {
    // One per thread, so the two workers and the drawing thread, which compresses the fonts, share
    // no zlib state and need no lock.
    thread_local Compressor compressor;
    QByteArray z = compressor.run(data, size);
    if (!z.isEmpty()) return z;
    z = qCompress(reinterpret_cast<const uchar*>(data), size, kDeflateLevel);
    return z.mid(4); // qCompress puts the length first; the rest is a zlib stream
}

// Pages whose contents wait for the worker before the drawing thread waits for them.
constexpr size_t kMaxQueuedPages = 16;

// A hex string in big-endian UTF-16 after the byte order mark: "A" becomes <FEFF0041>. Hex needs
// no escaping of brackets or backslashes.
QByteArray pdfTextString(const QString& s) {
    QByteArray out = "<FEFF";
    for (QChar c : s)
        hex4(out, c.unicode());
    out += '>';
    return out;
}

// Big-endian, as font tables are. A read past the end gives 0, so a truncated table yields zeros
// and not a read outside the buffer.
quint16 rd16(const QByteArray& t, qsizetype off) {
    if (off + 2 > t.size()) return 0;
    return quint16((uchar(t[off]) << 8) | uchar(t[off + 1]));
}
quint32 rd32(const QByteArray& t, qsizetype off) {
    if (off + 4 > t.size()) return 0;
    return (quint32(uchar(t[off])) << 24) | (quint32(uchar(t[off + 1])) << 16) |
           (quint32(uchar(t[off + 2])) << 8) | quint32(uchar(t[off + 3]));
}
// Overwrites in place without a bounds check: the caller makes sure both bytes exist.
void wr16(QByteArray& t, qsizetype off, quint16 v) {
    t[off] = char(v >> 8);
    t[off + 1] = char(v & 0xff);
}
void put16(QByteArray& t, quint16 v) {
    t += char(v >> 8);
    t += char(v & 0xff);
}
void put32(QByteArray& t, quint32 v) {
    t += char(v >> 24);
    t += char((v >> 16) & 0xff);
    t += char((v >> 8) & 0xff);
    t += char(v & 0xff);
}
// The TrueType table checksum: the sum of big-endian 32-bit words, wrapping at 2^32. A tail
// shorter than four bytes counts as if filled with zeros, and the padding goes to a copy, so the
// table keeps its length.
quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    QByteArray d = data;
    while (d.size() % 4)
        d += '\0';
    for (qsizetype i = 0; i < d.size(); i += 4)
        sum += rd32(d, i);
    return sum;
}

} // namespace

// Gathers the wanted glyphs and the parts they are composed of, rebuilds glyf and loca around
// them, then lays out a new table directory with its checksums. Unwanted glyphs stay as empty
// entries, so glyph numbers, hmtx and maxp remain valid unchanged.
QByteArray subsetTrueType(const FontFace& face, const std::vector<bool>& usedIn) {
    QByteArray head = face.table("head");
    const QByteArray loca = face.table("loca");
    const QByteArray glyf = face.table("glyf");
    // The head table is 54 bytes long; the check also covers the fixed positions written below.
    if (head.size() < 54 || loca.isEmpty() || glyf.isEmpty()) return {};
    const bool longLoca = rd16(head, 50) != 0;
    const int numGlyphs = face.numGlyphs();
    // The short form of loca stores half the offset in 16 bits, so a stored 300 means byte 600.
    // Glyph g's outline ends where glyph g + 1 starts.
    auto offset = [&](int g) -> quint32 {
        return longLoca ? rd32(loca, g * 4) : quint32(rd16(loca, g * 2)) * 2;
    };

    std::vector<bool> used(size_t(numGlyphs), false);
    // Glyph 0 is the font's missing-glyph shape and is kept even when no text used it.
    used[0] = true;
    std::vector<int> todo;
    for (int g = 0; g < numGlyphs && size_t(g) < usedIn.size(); ++g)
        if (usedIn[size_t(g)]) todo.push_back(g);
    // Composite glyphs draw other glyphs: keep those too.
    while (!todo.empty()) {
        const int g = todo.back();
        todo.pop_back();
        used[size_t(g)] = true;
        const quint32 start = offset(g), end = offset(g + 1);
        // Equal offsets mean a glyph without an outline, such as a space; offsets outside glyf are
        // skipped as well.
        if (end <= start || end > quint32(glyf.size())) continue;
        // The outline starts with its contour count; a negative one marks a composite glyph, whose
        // component list follows the 10-byte header.
        if (qint16(rd16(glyf, start)) >= 0) continue;
        qsizetype p = start + 10;
        for (;;) {
            if (p + 4 > qsizetype(end)) break;
            const quint16 flags = rd16(glyf, p);
            const quint16 component = rd16(glyf, p + 2);
            // A component is marked before it is queued, so glyphs that refer to each other cannot
            // keep the loop running.
            if (component < numGlyphs && !used[component]) {
                used[component] = true;
                todo.push_back(component);
            }
            // A record is flags and glyph number (4 bytes), two arguments as words or bytes, then
            // an optional scale of 2, 4 or 8 bytes. Flags 0x0029 mean word arguments, one scale
            // and another record after it: 4 + 4 + 2 = 10 bytes on.
            p += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                p += 2;
            else if (flags & 0x0040)
                p += 4;
            else if (flags & 0x0080)
                p += 8;
            if (!(flags & 0x0020)) break;
        }
    }

    QByteArray newGlyf, newLoca;
    for (int g = 0; g < numGlyphs; ++g) {
        // The offset is stored for unused glyphs too. If glyph 0 takes 12 bytes and glyph 1 is
        // unused, glyphs 1 and 2 both get 12, which makes glyph 1 empty.
        put32(newLoca, quint32(newGlyf.size()));
        if (!used[size_t(g)]) continue;
        const quint32 start = offset(g), end = offset(g + 1);
        if (end > start && end <= quint32(glyf.size())) {
            newGlyf += glyf.mid(start, end - start);
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    // loca has one entry more than there are glyphs; this one ends the last glyph.
    put32(newLoca, quint32(newGlyf.size()));
    wr16(head, 50, 1);                           // long offsets
    head[8] = head[9] = head[10] = head[11] = 0; // checkSumAdjustment, set below

    std::map<QByteArray, QByteArray> tables; // sorted by tag
    tables["head"] = head;
    tables["loca"] = newLoca;
    tables["glyf"] = newGlyf;
    // The tables cvt, fpgm, prep and OS/2 are taken when the font has them; the first three serve
    // the hinting instructions inside the outlines.
    for (const char* tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep", "OS/2"}) {
        const QByteArray t = face.table(tag);
        if (!t.isEmpty()) tables[QByteArray(tag)] = t;
    }
    if (!tables.count("hhea") || !tables.count("hmtx") || !tables.count("maxp")) return {};

    // The directory's binary search fields come from the largest power of two not above the table
    // count. With 9 tables entrySelector is 3, searchRange 8 * 16 = 128 and the remainder 144 -
    // 128 = 16.
    const quint16 count = quint16(tables.size());
    quint16 entrySelector = 0;
    while ((1u << (entrySelector + 1)) <= count)
        ++entrySelector;
    const quint16 searchRange = quint16((1u << entrySelector) * 16);
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, count);
    put16(font, searchRange);
    put16(font, entrySelector);
    put16(font, quint16(count * 16 - searchRange));
    // Table data starts after the 12-byte header and 16 bytes per table. That is a multiple of 4,
    // so padding the body alone keeps each table aligned.
    quint32 dataOffset = 12 + 16 * count;
    QByteArray body;
    qsizetype headOffset = 0;
    for (const auto& [tag, data] : tables) {
        font += tag;
        put32(font, checksum(data));
        put32(font, dataOffset + quint32(body.size()));
        // The directory holds the true length; the zeros added to the body below are not counted.
        put32(font, quint32(data.size()));
        if (tag == "head") headOffset = qsizetype(dataOffset) + body.size();
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    font += body;
    // The adjustment makes the whole font sum to 0xB1B0AFBA. It must be computed while its own
    // field in head is still zero and filled in last; the checksum listed for head is the one with
    // the zero field.
    const quint32 adjust = 0xB1B0AFBAu - checksum(font);
    font[headOffset + 8] = char(adjust >> 24);
    font[headOffset + 9] = char((adjust >> 16) & 0xff);
    font[headOffset + 10] = char((adjust >> 8) & 0xff);
    font[headOffset + 11] = char(adjust & 0xff);
    return font;
}

// A first-in, first-out queue served by two threads. Jobs may finish out of order, but results are
// handed out from the front, so the caller gets them in the order it pushed them.
class PdfWriter::Deflater {
public:
    Deflater() {
        for (std::thread& t : m_threads)
            t = std::thread([this] { work(); });
    }
    // Jobs not yet started are dropped, while one being compressed is finished before join
    // returns. The threads must end before the mutex and the queue are destroyed.
    ~Deflater() {
        {
            // Set under the mutex, so a worker that has just tested m_stop and is about to sleep
            // cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    void push(std::string data) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::make_unique<Job>());
            m_jobs.back()->in = std::move(data);
        }
        m_wake.notify_all();
    }
    // Does not wait for compression; an empty queue counts as not ready.
    bool frontReady() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_jobs.empty() && m_jobs.front()->done;
    }
    // The oldest job's result, waiting for it when needed; `spent` gets its
    // input back, emptied, so that its memory serves the next page.
    QByteArray takeFront(std::string* spent) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition reads the front job, so there must be one. flushPages keeps to this by
        // calling only while m_queued, filled in step with this queue, has an entry.
        m_done.wait(lock, [this] { return m_jobs.front()->done; });
        QByteArray out = std::move(m_jobs.front()->out);
        *spent = std::move(m_jobs.front()->in);
        spent->clear();
        m_jobs.pop_front();
        return out;
    }

private:
    // Held by pointer in the queue. Once started, its input belongs to the worker until done is
    // set.
    struct Job {
        std::string in;
        QByteArray out;
        bool started = false, done = false;
    };
    // Each worker takes the oldest job not yet started. The mutex is held except during
    // compression, so the drawing thread can push and the other worker can compress meanwhile.
    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            Job* job = nullptr;
            m_wake.wait(lock, [&] {
                if (m_stop) return true;
                for (auto& j : m_jobs)
                    if (!j->started) {
                        job = j.get();
                        return true;
                    }
                return false;
            });
            if (m_stop) return;
            // Set before unlocking, so the other worker does not take the same job.
            job->started = true;
            // The job pointer stays valid without the lock because takeFront removes a job only
            // after done is set.
            lock.unlock();
            QByteArray out = deflate(job->in.data(), qsizetype(job->in.size()));
            lock.lock();
            job->out = std::move(out);
            job->done = true;
            m_done.notify_all();
        }
    }

    // Guards the queue, the stop flag and the jobs' flags and results.
    std::mutex m_mutex;
    // m_wake tells workers of new jobs or the stop; m_done tells the drawing thread that a job is
    // finished.
    std::condition_variable m_wake, m_done;
    std::deque<std::unique_ptr<Job>> m_jobs; // oldest first, started in this order
    bool m_stop = false;
    std::thread m_threads[2]; // compressing takes about as long as drawing: two keep up with it
};

PdfWriter::PdfWriter(QIODevice* out, const QString& title) : m_out(out), m_title(title) {
    // Entry 0 is the head of PDF's free list, so real objects start at 1 and 0 can stand for "no
    // object" in endPage and QueuedPage.
    m_xref.push_back(0);
    // The comment with bytes above 127 marks the file as binary for programs that might otherwise
    // treat it as text.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Numbered now and written in finish: each page refers to the page tree and the resources long
    // before their contents are known.
    m_catalog = newObject();
    m_pagesObj = newObject();
    m_resources = newObject();
}

// Defined here because destroying the unique_ptr needs the complete Deflater, which the header
// only declares.
PdfWriter::~PdfWriter() = default;

int PdfWriter::newObject() {
    // -1 means numbered but not written; startObject replaces it with the offset, and finish lists
    // what is left as free.
    m_xref.push_back(-1);
    return int(m_xref.size()) - 1;
}

void PdfWriter::write(const QByteArray& b) {
    write(b.constData(), b.size());
}

// The first failure sticks: later writes do nothing and finish reports it. Offsets are counted
// from the writer's own first byte, so they fit the file only when the header is at its start.
void PdfWriter::write(const char* data, qsizetype n) {
    if (m_failed) return;
    if (m_out->write(data, n) != n) m_failed = true;
    m_offset += n;
}

// Must come directly before the object's body, since the current offset goes into the cross
// references. The caller writes the closing endobj.
void PdfWriter::startObject(int id) {
    m_xref[size_t(id)] = m_offset;
    write(QByteArray::number(id) + " 0 obj\n");
}

// Compresses on the calling thread, before the object starts, because the dictionary needs the
// final length ahead of the data. extraDict must begin with a space.
void PdfWriter::writeStream(int id, const QByteArray& data, const QByteArray& extraDict, bool compress) {
    const QByteArray body = compress ? deflate(data.constData(), data.size()) : data;
    startObject(id);
    write("<< /Length " + QByteArray::number(body.size()) + (compress ? " /Filter /FlateDecode" : "") +
          extraDict + " >>\nstream\n");
    write(body);
    write("\nendstream\nendobj\n");
}

void PdfWriter::writeCompressed(int id, const QByteArray& body) {
    startObject(id);
    write("<< /Length " + QByteArray::number(body.size()) + " /Filter /FlateDecode >>\nstream\n");
    write(body);
    write("\nendstream\nendobj\n");
}

// Writes from the front while the oldest page is ready. With 17 pages queued it waits for the
// oldest even if that is not ready, which bounds the memory held when drawing outruns compression.
void PdfWriter::flushPages(bool all) {
    while (!m_queued.empty() && (all || m_queued.size() > kMaxQueuedPages || m_deflater->frontReady())) {
        std::string spent;
        const QByteArray body = m_deflater->takeFront(&spent);
        m_spare.push_back(std::move(spent));
        const QueuedPage& p = m_queued.front();
        writeCompressed(p.contents, body);
        // Late contents have page 0: their page object was queued earlier and refers to this
        // stream by number.
        if (p.page) {
            startObject(p.page);
            write(p.object);
        }
        m_queued.pop_front();
    }
}

void PdfWriter::beginPage(double width, double height) {
    // Fresh memory costs a page fault per 4 KB on first use: take a spent buffer when there is one.
    if (!m_spare.empty()) {
        m_content = std::move(m_spare.back());
        m_spare.pop_back();
    }
    m_content.clear();
    m_content.reserve(64 * 1024);
    m_pageWidth = width;
    m_pageHeight = height;
    // A content stream starts without an open text object or a chosen font, so what the previous
    // page left must be forgotten.
    m_inText = false;
    m_curFont = nullptr;
    m_curSize = 0;
}

// Must come before lines, boxes and the end of a page: PDF allows no path operators between BT and
// ET.
void PdfWriter::endText() {
    if (m_inText) {
        m_content += "ET\n";
        m_inText = false;
    }
}

void PdfWriter::endPage(int lateContents) {
    endText();
    const int contents = newObject();
    const int page = newObject();
    // The page object is only composed here; it waits in the queue and is written after its
    // contents.
    QByteArray d = "<< /Type /Page /Parent " + QByteArray::number(m_pagesObj) + " 0 R /MediaBox [0 0 ";
    num(d, m_pageWidth);
    d += ' ';
    num(d, m_pageHeight);
    d += "] /Resources " + QByteArray::number(m_resources) + " 0 R /Contents ";
    // Streams in a /Contents array are drawn in order, so the late one lies over the page.
    if (lateContents > 0)
        d += '[' + QByteArray::number(contents) + " 0 R " + QByteArray::number(lateContents) + " 0 R]";
    else
        d += QByteArray::number(contents) + " 0 R";
    d += " >>\nendobj\n";
    // The order of this list is the page order in the document, whatever the object numbers are.
    m_pages.push_back(page);
    queueContents(contents, page, std::move(d));
}

void PdfWriter::queueContents(int contents, int page, QByteArray pageObject) {
    if (!m_deflater) m_deflater = std::make_unique<Deflater>();
    // The push here and the one to m_queued must stay paired and in the same order, since
    // flushPages matches the two fronts.
    m_deflater->push(std::move(m_content));
    // A moved-from string has an unspecified value; a new one gives a defined empty buffer.
    m_content = std::string();
    m_queued.push_back({contents, page, std::move(pageObject)});
    flushPages(false);
}

void PdfWriter::writeLate(int object) {
    endText();
    queueContents(object, 0, {});
}

// Finds or creates the record of a face, trying the last one used first, as neighbouring texts
// often share a font. The face is kept by pointer and read again in finish, so it must live until
// then.
PdfWriter::FontUse& PdfWriter::fontFor(FontFace* face) {
    if (m_lastUse && m_lastUse->face == face) return *m_lastUse;
    if (FontUse* f = m_fontByFace.value(face)) return *(m_lastUse = f);
    auto f = std::make_unique<FontUse>();
    f->face = face;
    f->resource = int(m_fonts.size()) + 1;
    f->object = newObject();
    f->unicode.assign(size_t(std::max(1, face->numGlyphs())), 0);
    f->used.assign(size_t(std::max(1, face->numGlyphs())), false);
    // Drawing goes on after this; finish returns the first such message.
    if (!face->embeddable() && m_fontError.isEmpty())
        m_fontError =
            QStringLiteral("The font %1 has no TrueType outlines and cannot be put into a PDF file.")
                .arg(face->familyName());
    FontUse* raw = f.get();
    // The map, m_lastUse and m_curFont hold plain pointers. They stay valid while m_fonts grows
    // because each record has its own allocation.
    m_fontByFace.insert(face, raw);
    m_fonts.push_back(std::move(f));
    m_lastUse = raw;
    return *raw;
}

void PdfWriter::useFont(FontUse& f, double size) {
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
        // Makes the test below choose the font anew in each text object.
        m_curFont = nullptr;
    }
    if (m_curFont == &f && m_curSize == size) return;
    m_content += "/F";
    m_content += std::to_string(f.resource);
    m_content += ' ';
    num(m_content, size);
    m_content += " Tf\n";
    m_curFont = &f;
    m_curSize = size;
}

// Shows glyphs at the current text position as 4-digit hex glyph numbers and marks them for the
// subset. codes may be null when the caller has already recorded the characters.
void PdfWriter::glyphsOut(FontUse& f, const quint16* glyphs, const char32_t* codes, size_t n) {
    // One append per run of glyphs.
    const size_t at = m_content.size();
    // Exact size: "<", four digits per glyph and the five bytes of "> Tj\n". Two glyphs take 1 + 8
    // + 5 = 14 = 2 * 4 + 6.
    m_content.resize(at + n * 4 + 6);
    char* p = m_content.data() + at;
    *p++ = '<';
    for (size_t i = 0; i < n; ++i) {
        const quint16 g = glyphs[i];
        p = hex4To(p, g);
        if (g < f.used.size()) {
            f.used[g] = true;
            // The first character seen for a glyph is kept, as the ToUnicode map holds one per
            // glyph.
            if (codes && codes[i] && !f.unicode[g]) f.unicode[g] = codes[i];
        }
    }
    std::memcpy(p, "> Tj\n", 5);
    m_content.resize(size_t(p + 5 - m_content.data()));
}

// "1 0 0 1 x y Tm " for a text that starts at (x, baseline); a stretch
// other than 1 scales the glyphs' widths.
void PdfWriter::moveTo(double x, double baseline, double stretch) {
    // Three numbers of at most 24 characters and 12 fixed ones fit.
    char buf[96];
    char* p = buf;
    if (stretch == 1) {
        std::memcpy(p, "1 0 0 1 ", 8);
        p += 8;
    } else {
        p = numTo(p, stretch);
        std::memcpy(p, " 0 0 1 ", 7);
        p += 7;
    }
    p = numTo(p, x);
    *p++ = ' ';
    // PDF measures y upwards from the bottom: a baseline 100 points down an 842-point page is
    // written as 742.
    p = numTo(p, m_pageHeight - baseline);
    std::memcpy(p, " Tm ", 4);
    m_content.append(buf, p + 4 - buf);
}

void PdfWriter::text(FontFace* face, double size, double x, double baseline, QStringView s,
                     const FontSpec& font) {
    if (s.isEmpty()) return;
    int units = 0;
    // The quick path needs one glyph per character; other text is shaped, and the runs then bring
    // their own faces, which may differ from `face`.
    if (face->simpleGlyphs(s, &m_glyphs, &units)) {
        simpleText(face, size, x, baseline, s, m_glyphs, font.stretch);
        return;
    }
    const std::vector<ShapedRun> runs = shapeText(s, font, nullptr);
    // Glyphs that stand for no single character (conjuncts, vowel signs
    // drawn before their consonant, missing glyphs) carry the text itself,
    // so that the words can be searched and copied.
    bool actualText = false;
    for (const ShapedRun& run : runs)
        for (char32_t c : run.code)
            actualText = actualText || c == 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const ShapedRun& run = runs[r];
        FontUse& f = fontFor(run.face);
        useFont(f, size);
        // Opened after useFont, so the span begins inside the text object; later runs do not end
        // that object, so EMC falls in the same one.
        if (actualText && r == 0) {
            const QByteArray span = "/Span << /ActualText " + pdfTextString(s.toString()) + " >> BDC\n";
            m_content.append(span.constData(), size_t(span.size()));
        }
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            // Each glyph gets its own position, since shaping may place it elsewhere than the
            // advance widths would.
            moveTo(x + run.x[i] * size * font.stretch, baseline, font.stretch);
            glyphsOut(f, &run.glyphs[i], &run.code[i], 1);
        }
    }
    if (actualText && !runs.empty()) m_content += "EMC\n";
}

// Positions the text once and lets the reader advance by the widths that writeFont lists. `s` must
// have at least as many characters as there are glyphs.
void PdfWriter::simpleText(FontFace* face, double size, double x, double baseline, QStringView s,
                           const std::vector<quint16>& glyphs, double stretch) {
    if (glyphs.empty()) return;
    FontUse& f = fontFor(face);
    useFont(f, size);
    moveTo(x, baseline, stretch);
    // The characters are the glyphs' text (one to one on this path).
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const quint16 g = glyphs[i];
        if (g < f.unicode.size() && !f.unicode[g]) f.unicode[g] = s[qsizetype(i)].unicode();
    }
    glyphsOut(f, glyphs.data(), nullptr, glyphs.size());
}

void PdfWriter::line(double x1, double y1, double x2, double y2, double width) {
    endText();
    num(m_content, width);
    m_content += " w ";
    num(m_content, x1);
    m_content += ' ';
    num(m_content, m_pageHeight - y1);
    m_content += " m ";
    num(m_content, x2);
    m_content += ' ';
    num(m_content, m_pageHeight - y2);
    m_content += " l S\n";
}

void PdfWriter::box(double x, double y, double w, double h, double width, double fill) {
    endText();
    QByteArray rect;
    num(rect, x);
    rect += ' ';
    // The rectangle is given by its lower-left corner: y 100 and h 20 on an 842-point page give
    // 722.
    num(rect, m_pageHeight - y - h);
    rect += ' ';
    num(rect, w);
    rect += ' ';
    num(rect, h);
    rect += " re ";
    // A negative fill means none; otherwise it is a grey from 0 (black) to 1 (white). "0 g" sets
    // black again because text is painted with the same fill colour.
    if (fill >= 0) {
        num(m_content, std::clamp(fill, 0.0, 1.0));
        m_content += " g ";
        m_content.append(rect.constData(), size_t(rect.size()));
        m_content += "f 0 g\n";
    }
    if (width > 0) {
        num(m_content, width);
        m_content += " w ";
        m_content.append(rect.constData(), size_t(rect.size()));
        m_content += "S\n";
    }
}

// Writes the five objects of one font. It must run after all drawing, when the used glyphs are
// complete.
bool PdfWriter::writeFont(FontUse& f, QString* error) {
    const FontFace& face = *f.face;
    const QByteArray file = subsetTrueType(face, f.used);
    if (file.isEmpty()) {
        *error = QStringLiteral("The font %1 cannot be put into a PDF file.").arg(face.familyName());
        return false;
    }
    // PDF font measures are in thousandths of the em: with 2048 units per em, an advance of 1024
    // becomes 500.
    const double scale = 1000.0 / face.unitsPerEm();
    const QByteArray head = face.table("head");
    auto s16 = [&](const QByteArray& t, int off) { return qint16(rd16(t, off)); };
    // Subset fonts carry a six-letter prefix. It is the resource number in base 26, lowest digit
    // first, so subsets differ: 27 gives BBAAAA.
    QByteArray tag;
    for (int i = 0, n = f.resource; i < 6; ++i, n /= 26)
        tag += char('A' + n % 26);
    const QByteArray name = tag + '+' + face.postScriptName().toLatin1();

    const int fileObj = newObject(), descObj = newObject(), cidObj = newObject(), toUniObj = newObject();
    writeStream(fileObj, file, " /Length1 " + QByteArray::number(file.size()));

    QByteArray d;
    d += "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
         QByteArray::number(face.italic() ? 96 : 32) + " /FontBBox [";
    // The four corners of the font's bounding box in head: xMin, yMin, xMax, yMax.
    for (int off : {36, 38, 40, 42}) {
        d += ' ';
        num(d, s16(head, off) * scale);
    }
    d += " ] /ItalicAngle " + QByteArray(face.italic() ? "-12" : "0") + " /Ascent ";
    num(d, face.ascent() * 1000);
    d += " /Descent ";
    num(d, -face.descent() * 1000);
    // The cap height is an estimate, 0.7 of the ascent; the stem width and italic angle are fixed
    // estimates too.
    d += " /CapHeight ";
    num(d, face.ascent() * 700);
    d += " /StemV " + QByteArray(face.bold() ? "120" : "80") + " /FontFile2 " + QByteArray::number(fileObj) +
         " 0 R >>\nendobj\n";
    startObject(descObj);
    write(d);

    // Widths are listed per run of neighbouring used glyphs: glyphs 3 and 4 with widths 500 and
    // 600 give "3 [ 500 600 ]". Others fall to the default width 0.
    QByteArray w = "[";
    for (int g = 0; g < int(f.used.size());) {
        if (!f.used[size_t(g)]) {
            ++g;
            continue;
        }
        w += ' ' + QByteArray::number(g) + " [";
        while (g < int(f.used.size()) && f.used[size_t(g)]) {
            w += ' ';
            num(w, face.advance(quint32(g)) * scale);
            ++g;
        }
        w += " ]";
    }
    w += " ]";
    startObject(cidObj);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
          QByteArray::number(descObj) + " 0 R /CIDToGIDMap /Identity /DW 0 /W " + w + " >>\nendobj\n");

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> "
                      "<FFFF>\nendcodespacerange\n";
    std::vector<std::pair<int, char32_t>> map;
    for (size_t g = 0; g < f.unicode.size(); ++g)
        if (f.unicode[g] && f.used[g]) map.emplace_back(int(g), f.unicode[g]);
    // A bfchar block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
    for (size_t i = 0; i < map.size(); i += 100) {
        const size_t n = std::min<size_t>(100, map.size() - i);
        cmap += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap += '<';
            hex4(cmap, quint32(map[k].first));
            cmap += "> <";
            const char32_t u = map[k].second;
            // Characters above U+FFFF are written as a surrogate pair: U+1F600 leaves 0xF600,
            // which gives D83D DE00.
            if (u > 0xFFFF) {
                const char32_t v = u - 0x10000;
                hex4(cmap, 0xD800 + (v >> 10));
                hex4(cmap, 0xDC00 + (v & 0x3FF));
            } else {
                hex4(cmap, u);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(toUniObj, cmap);

    // Identity-H makes each two-byte code in the page text a glyph number, which works because the
    // subset keeps the numbering.
    startObject(f.object);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
          QByteArray::number(cidObj) + " 0 R] /ToUnicode " + QByteArray::number(toUniObj) +
          " 0 R >>\nendobj\n");
    return true;
}

// Call once, after all pages and late contents. When it returns false the output is not a complete
// PDF file.
bool PdfWriter::finish(QString* error) {
    // Waits for the queued pages first; the cross references need the offsets of all objects.
    flushPages(true);
    if (!m_fontError.isEmpty()) {
        *error = m_fontError;
        return false;
    }
    for (auto& f : m_fonts)
        if (!writeFont(*f, error)) return false;

    startObject(m_resources);
    QByteArray res = "<< /ProcSet [/PDF /Text] /Font <<";
    for (auto& f : m_fonts)
        res += " /F" + QByteArray::number(f->resource) + ' ' + QByteArray::number(f->object) + " 0 R";
    res += " >> >>\nendobj\n";
    write(res);

    // The page tree and the cross references grow with the pages: they are
    // written in pieces, so a long report takes no more memory for them.
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray piece;
    piece.reserve(kPiece + 64);
    auto flushPiece = [&](bool always) {
        if (always || piece.size() >= kPiece) {
            write(piece);
            piece.truncate(0);
        }
    };

    startObject(m_pagesObj);
    piece += "<< /Type /Pages /Kids [";
    for (int p : m_pages) {
        piece += QByteArray::number(p) + " 0 R ";
        flushPiece(false);
    }
    piece += "] /Count " + QByteArray::number(qulonglong(m_pages.size())) + " >>\nendobj\n";
    flushPiece(true);

    startObject(m_catalog);
    write("<< /Type /Catalog /Pages " + QByteArray::number(m_pagesObj) + " 0 R >>\nendobj\n");

    // Numbered before the cross references are written, so that their count includes it.
    const int info = newObject();
    startObject(info);
    write("<< /Producer " + pdfTextString(QStringLiteral("BREVIX-ERP report engine")) +
          (m_title.isEmpty() ? QByteArray() : " /Title " + pdfTextString(m_title)) + " /CreationDate (D:" +
          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
          ") >>\nendobj\n");

    // Taken while `piece` is empty; bytes still waiting there would make the offset too small.
    const qint64 xrefAt = m_offset;
    piece += "xref\n0 " + QByteArray::number(qulonglong(m_xref.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_xref.size(); ++i) {
        // An object that was reserved but not written has no offset and is listed as free.
        const qint64 off = m_xref[i] < 0 ? 0 : m_xref[i];
        // Each entry must be exactly 20 bytes, as readers find entries by position: offset 1234
        // gives "0000001234 00000 n", a space and a newline.
        piece +=
            QByteArray::number(off).rightJustified(10, '0') + (m_xref[i] < 0 ? " 00000 f \n" : " 00000 n \n");
        flushPiece(false);
    }
    piece += "trailer\n<< /Size " + QByteArray::number(qulonglong(m_xref.size())) + " /Root " +
             QByteArray::number(m_catalog) + " 0 R /Info " + QByteArray::number(info) +
             " 0 R >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    flushPiece(true);
    // Checked after the last write, so a failure at any earlier point is reported here too.
    if (m_failed) {
        *error = QStringLiteral("The PDF file could not be written: %1").arg(m_out->errorString());
        return false;
    }
    return true;
}

} // namespace report
