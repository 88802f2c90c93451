/*
 * Writes a PDF 1.4 file to a SaveFile as the drawing goes. Objects 1 to 4 (catalog, page tree,
 * resources, info) are reserved at construction and written last by finish(); each page gathers
 * its operators in page_ until endPage writes a page object and a compressed content stream. Text
 * is turned into a Run by prepare() and placed by draw(): TrueType faces are embedded as subsets
 * with Identity-H glyph codes and a ToUnicode map built from noteText(), and other faces are drawn
 * as filled outlines. beginObject records every object's byte offset, and finish() turns these
 * offsets into the cross-reference table, so every byte must pass through write().
 */
#include "printing/pdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <utility>

#include <QPainterPath>

#include <zlib.h>

#include "core/error.h"
#include "core/textfile.h"

namespace printing {

namespace {

// Fixed ids that pages and the trailer name directly ("2 0 R", "3 0 R", "/Root 1 0 R", "/Info 4 0
// R"), so the constructor must reserve them in this order.
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;

/// A number as PDF writes it: a point, never a comma, whatever the desk's regional settings,
/// and no more decimals than it needs (at most `decimals`, 0 to 3).
std::string num(double v, int decimals = 2)
{
    // Rounds to whole units of 10^-decimals, then prints the integer part and the fraction with
    // its trailing zeros stripped. For example, num(1.5) gives 150 units of a hundredth, so "1"
    // and fraction 50, which is stripped to 5 over 10, giving "1.5". num(0.05) keeps fraction 5
    // over 100 and pads one '0', giving "0.05".
    static constexpr std::array<std::int64_t, 4> scale{1, 10, 100, 1000};
    const std::int64_t unit = scale[static_cast<std::size_t>(std::clamp(decimals, 0, 3))];
    const double scaled = std::round(v * static_cast<double>(unit));
    // Infinite, NaN or huge values print as "0" so the int64 cast cannot overflow.
    if (!std::isfinite(scaled) || std::abs(scaled) > 1e15)
        return "0";
    auto n = static_cast<std::int64_t>(scaled);
    std::string s;
    if (n < 0) {
        s += '-';
        n = -n;
    }
    s += std::to_string(n / unit);
    std::int64_t fraction = n % unit;
    if (fraction != 0) {
        std::int64_t digits = unit;
        while (fraction % 10 == 0) {
            fraction /= 10;
            digits /= 10;
        }
        std::string f = std::to_string(fraction);
        s += '.';
        // Pads the zeros that the fraction's own digits lack (5 hundredths needs one zero before
        // the 5).
        for (std::int64_t d = digits / 10; d > fraction && d > 1; d /= 10)
            s += '0';
        s += f;
    }
    return s;
}

// Writes the low 16 bits as four uppercase hex digits, for glyph codes in TJ strings and UTF-16
// units in the ToUnicode map.
void hex4(std::string& out, unsigned v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 0xF];
    out += digits[(v >> 8) & 0xF];
    out += digits[(v >> 4) & 0xF];
    out += digits[v & 0xF];
}

/// A text string of the document's information, its brackets and backslashes escaped.
std::string literal(const std::string& s)
{
    // Only '(', ')' and '\' need escaping inside a PDF literal string; every other byte is copied
    // as it is.
    std::string out = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

// Big-endian fields of the font's tables; reading past the end is an error of the face.
struct Bytes {
    const QByteArray& a;
    std::uint32_t u16(std::size_t at) const
    {
        // Every read is bounds-checked, so a short or damaged table throws out_of_range, which
        // load() turns into "draw as outlines".
        if (at + 2 > static_cast<std::size_t>(a.size()))
            throw std::out_of_range("table");
        return (static_cast<std::uint8_t>(a[at]) << 8) | static_cast<std::uint8_t>(a[at + 1]);
    }
    std::int32_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return (u16(at) << 16) | u16(at + 2); }
};

void put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

// The sfnt table checksum: the sum of big-endian 32-bit words, with the last word padded with zero
// bytes and overflow wrapping.
std::uint32_t checksum(const std::string& table)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? static_cast<std::uint8_t>(table[i + k]) : 0U);
        sum += word;
    }
    return sum;
}

/// An sfnt file of the tables given (tag and bytes), in the order of their tags.
std::string sfnt(std::map<std::string, std::string> tables)
{
    // Builds the offset table's binary-search fields: power is the largest power of two not above
    // n. For 9 tables, power is 8 and log is 3, giving searchRange 128 and rangeShift 16.
    const auto n = static_cast<std::uint32_t>(tables.size());
    std::uint32_t power = 1;
    std::uint32_t log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    std::string out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, power * 16);
    put16(out, log);
    put16(out, n * 16 - power * 16);
    // Table data starts after the 12-byte header and one 16-byte directory entry per table; each
    // table starts on a 4-byte boundary.
    std::uint32_t offset = 12 + 16 * n;
    for (auto& [tag, data] : tables) {
        out += tag;
        put32(out, checksum(data));
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(data.size()));
        offset += static_cast<std::uint32_t>((data.size() + 3) / 4 * 4);
    }
    // The map's sorted order matches the directory written above, so each offset points at its own
    // data.
    for (auto& [tag, data] : tables) {
        out += data;
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    return out;
}

} // namespace

/// A face of the document: embedded (TrueType) or drawn as outlines (any other kind).
struct PdfWriter::Font {
    QRawFont raw;
    int number = 0;
    bool embedded = false;
    // The face's tables and measures, for embedding.
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep;
    // unitsPerEm, glyphCount and longOffsets come from the head, maxp and hhea tables in load();
    // the defaults stand only until then.
    int unitsPerEm = 1000;
    std::uint32_t glyphCount = 0;
    bool longOffsets = false;
    std::vector<std::uint32_t> advances; ///< by glyph, in the face's units
    std::vector<bool> used;
    std::map<quint32, char32_t> unicode;
    std::map<std::pair<qreal, quint32>, std::string> outlines; ///< by size and glyph

    /// The glyph's advance in thousandths of the size.
    double width(quint32 g) const
    {
        // Glyphs past the hmtx long metrics share the last advance, as TrueType defines for hmtx.
        if (advances.empty())
            return 0;
        const std::uint32_t a = g < advances.size() ? advances[g] : advances.back();
        return a * 1000.0 / unitsPerEm;
    }

    std::pair<std::uint32_t, std::uint32_t> glyphRange(std::uint32_t g) const
    {
        // The short loca format stores offsets halved, so they are doubled here.
        const Bytes l{loca};
        if (longOffsets)
            return {l.u32(4 * g), l.u32(4 * g + 4)};
        return {2 * l.u16(2 * g), 2 * l.u16(2 * g + 2)};
    }

    /// Reads what embedding needs; false when the face is not TrueType or its tables do not
    /// add up (it is then drawn as outlines).
    bool load()
    {
        head = raw.fontTable("head");
        hhea = raw.fontTable("hhea");
        maxp = raw.fontTable("maxp");
        hmtx = raw.fontTable("hmtx");
        loca = raw.fontTable("loca");
        glyf = raw.fontTable("glyf");
        cvt = raw.fontTable("cvt ");
        fpgm = raw.fontTable("fpgm");
        prep = raw.fontTable("prep");
        if (head.isEmpty() || hhea.isEmpty() || maxp.isEmpty() || hmtx.isEmpty() || loca.isEmpty() || glyf.isEmpty())
            return false;
        try {
            // Fixed TrueType offsets: head's unitsPerEm at 18 and indexToLocFormat at 50, maxp's
            // numGlyphs at 4, and hhea's numberOfHMetrics at 34.
            unitsPerEm = static_cast<int>(Bytes{head}.u16(18));
            longOffsets = Bytes{head}.s16(50) != 0;
            glyphCount = Bytes{maxp}.u16(4);
            const std::uint32_t metrics = Bytes{hhea}.u16(34);
            if (unitsPerEm <= 0 || glyphCount == 0 || metrics == 0 || metrics > glyphCount)
                return false;
            for (std::uint32_t g = 0; g < metrics; ++g)
                advances.push_back(Bytes{hmtx}.u16(4 * g));
            // Checks every glyph's loca range against glyf now, so subset() and addParts() can
            // slice glyf without checking again.
            for (std::uint32_t g = 0; g < glyphCount; ++g) {
                const auto [from, to] = glyphRange(g);
                if (from > to || to > static_cast<std::uint32_t>(glyf.size()))
                    return false;
            }
        } catch (const std::out_of_range&) {
            return false;
        }
        used.assign(glyphCount, false);
        // Glyph 0 is always kept, since a viewer draws it for any missing glyph.
        used[0] = true;
        return true;
    }

    /// The glyphs used with the parts they are built of: a composite glyph draws others.
    void addParts()
    {
        std::vector<std::uint32_t> todo;
        for (std::uint32_t g = 0; g < glyphCount; ++g)
            if (used[g])
                todo.push_back(g);
        const Bytes b{glyf};
        while (!todo.empty()) {
            const std::uint32_t g = todo.back();
            todo.pop_back();
            const auto [from, to] = glyphRange(g);
            // Only composite glyphs, which have a negative contour count in their header, draw
            // other glyphs; simple or empty glyphs are skipped.
            if (to - from < 10 || b.s16(from) >= 0)
                continue;
            std::size_t at = from + 10;
            for (;;) {
                const std::uint32_t flags = b.u16(at);
                const std::uint32_t part = b.u16(at + 2);
                // Steps over one component record: flags and glyph index, then arguments of 4 or 2
                // bytes, then a scale of 2, 4 or 8 bytes depending on the flags.
                at += 4 + ((flags & 0x0001) != 0 ? 4 : 2);
                if ((flags & 0x0008) != 0)
                    at += 2;
                else if ((flags & 0x0040) != 0)
                    at += 4;
                else if ((flags & 0x0080) != 0)
                    at += 8;
                // A part not yet seen is queued too, because a part can itself be composite.
                if (part < glyphCount && !used[part]) {
                    used[part] = true;
                    todo.push_back(part);
                }
                // Stops when the more-components flag is clear or the glyph's bytes run out.
                if ((flags & 0x0020) == 0 || at >= to)
                    break;
            }
        }
    }

    /// The face as a TrueType file holding only the glyphs used (the others empty, so every
    /// glyph keeps its number).
    std::string subset()
    {
        // addParts must run first, or the parts of composite glyphs would be emptied and draw
        // nothing.
        addParts();
        std::string newGlyf;
        std::string newLoca;
        for (std::uint32_t g = 0; g < glyphCount; ++g) {
            // Every glyph keeps a loca entry, and unused ones get zero length, so glyph numbers
            // stay the same for the Identity CIDToGIDMap and the codes already written into pages.
            put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
            if (!used[g])
                continue;
            const auto [from, to] = glyphRange(g);
            newGlyf.append(glyf.constData() + from, to - from);
            newGlyf.append((4 - newGlyf.size() % 4) % 4, '\0');
        }
        put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
        std::string newHead = head.toStdString();
        // head's checkSumAdjustment covers the whole original file and no longer holds, so it is
        // zeroed.
        newHead[8] = newHead[9] = newHead[10] = newHead[11] = '\0'; // the whole file's checksum: not kept
        newHead[50] = '\0';
        // The new loca is written with 32-bit offsets, so head's indexToLocFormat is set to 1 to
        // match.
        newHead[51] = '\1'; // offsets of four bytes
        std::map<std::string, std::string> tables{{"head", newHead},
                                                  {"hhea", hhea.toStdString()},
                                                  {"maxp", maxp.toStdString()},
                                                  {"hmtx", hmtx.toStdString()},
                                                  {"loca", newLoca},
                                                  {"glyf", newGlyf}};
        if (!cvt.isEmpty())
            tables["cvt "] = cvt.toStdString();
        if (!fpgm.isEmpty())
            tables["fpgm"] = fpgm.toStdString();
        if (!prep.isEmpty())
            tables["prep"] = prep.toStdString();
        return sfnt(std::move(tables));
    }

    /// The glyph's outline at the size, as path operators from its origin (y upwards).
    const std::string& outline(const QRawFont& sized, quint32 g)
    {
        // Outlines are cached per pixel size and glyph, so a glyph repeated on many pages is
        // converted once.
        auto [it, fresh] = outlines.try_emplace({sized.pixelSize(), g});
        if (!fresh)
            return it->second;
        const QPainterPath path = sized.pathForGlyph(g);
        std::string& ops = it->second;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                // Qt's y runs downward and PDF's upward, so every y is negated.
                ops += num(e.x) + ' ' + num(-e.y) + " m ";
            } else if (e.isLineTo()) {
                ops += num(e.x) + ' ' + num(-e.y) + " l ";
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element to = path.elementAt(i + 2);
                ops += num(e.x) + ' ' + num(-e.y) + ' ' + num(c2.x) + ' ' + num(-c2.y) + ' ' + num(to.x) + ' '
                       + num(-to.y) + " c ";
                i += 2;
            }
        }
        if (!ops.empty())
            ops += "f\n";
        return ops;
    }
};

PdfWriter::PdfWriter(core::SaveFile& out, double width, double height, std::string title)
    : out_(out), width_(width), height_(height), title_(std::move(title))
{
    // reserve() must hand out ids 1 to 4 first, in the kCatalog to kInfo order, or the fixed
    // references would point at the wrong objects.
    for (int id : {kCatalog, kPageTree, kResources, kInfo})
        if (reserve() != id)
            throw core::Error("PDF objects out of order");
    // The second line is a comment of bytes above 127, which marks the file as binary by the usual
    // PDF convention.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::write(std::string_view bytes)
{
    out_.writeBytes(bytes);
    written_ += bytes.size();
}

void PdfWriter::beginObject(int id)
{
    if (offsets_.size() <= static_cast<std::size_t>(id))
        offsets_.resize(id + 1, 0);
    // The byte offset recorded here is what finish() writes into the cross-reference table for
    // this id.
    offsets_[id] = written_;
    write(std::to_string(id) + " 0 obj\n");
}

void PdfWriter::fill(double x, double y, double width, double height, std::uint32_t rgb)
{
    if (!pageOpen_)
        newPage();
    endText();
    // The colour is packed as 0xRRGGBB, each channel scaled to 0..1. The rectangle's corner is
    // flipped to PDF's bottom-left origin: on a page 842 high, y 100 with height 20 gives 722. The
    // fill colour is reset to black afterwards.
    page_ += num(((rgb >> 16) & 0xFF) / 255.0, 3) + ' ' + num(((rgb >> 8) & 0xFF) / 255.0, 3) + ' '
             + num((rgb & 0xFF) / 255.0, 3) + " rg " + num(x) + ' ' + num(height_ - y - height) + ' ' + num(width) + ' '
             + num(height) + " re f 0 g\n";
}

void PdfWriter::writeStream(int id, const std::string& dictionary, const std::string& data, bool compress)
{
    beginObject(id);
    if (compress) {
        uLongf size = compressBound(data.size());
        std::string packed(size, '\0');
        // The output buffer is sized by compressBound, so Z_OK should be the normal result; any
        // other result aborts the document.
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      data.size(), Z_BEST_SPEED)
            != Z_OK)
            throw core::Error("The PDF's page could not be compressed");
        packed.resize(size);
        write("<< " + dictionary + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n");
        write(packed);
    } else {
        write("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
        write(data);
    }
    write("\nendstream\nendobj\n");
}

void PdfWriter::newPage()
{
    endPage();
    pageOpen_ = true;
    // Each page starts from black fill and stroke and a 0.1 line width, because graphics state
    // does not carry over between content streams.
    page_ = "0 g 0 G 0.1 w\n";
}

void PdfWriter::endPage()
{
    if (!pageOpen_)
        return;
    endText();
    pageOpen_ = false;
    // Ids are reserved when the page ends, so pages already written never hold unused ids. Every
    // page shares object 3 as its resources.
    const int pageId = reserve();
    const int contents = reserve();
    beginObject(pageId);
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(width_) + ' ' + num(height_)
          + "] /Resources 3 0 R /Contents " + std::to_string(contents) + " 0 R >>\nendobj\n");
    writeStream(contents, "", page_, true);
    pageObjects_.push_back(pageId);
    page_.clear();
}

std::size_t PdfWriter::fontOf(const QRawFont& raw)
{
    // Fast path: any QRawFont seen before maps straight to its face index.
    for (const auto& [seen, index] : lastFonts_)
        if (seen == raw)
            return index;
    const QString family = raw.familyName();
    const QString style = raw.styleName();
    std::size_t index = fonts_.size();
    // Faces count as the same when family, style name, weight and style all agree, so different
    // sizes of one face share one embedded font.
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const QRawFont& f = fonts_[i]->raw;
        if (f.familyName() == family && f.styleName() == style && f.weight() == raw.weight()
            && f.style() == raw.style())
            index = i;
    }
    if (index == fonts_.size()) {
        auto made = std::make_unique<Font>();
        made->raw = raw;
        // The number is 1-based and names the face as /F<number> in content streams and resources.
        made->number = static_cast<int>(fonts_.size()) + 1;
        made->embedded = made->load();
        fonts_.push_back(std::move(made));
    }
    lastFonts_.emplace_back(raw, index);
    return index;
}

void PdfWriter::noteText(const QRawFont& raw, const QString& text)
{
    Font& font = *fonts_[fontOf(raw)];
    if (!font.embedded)
        return;
    const QList<uint> chars = text.toUcs4();
    for (uint c : chars) {
        const QList<quint32> g = raw.glyphIndexesForString(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        // Only characters that map to a single real glyph are recorded, and the first character
        // seen for a glyph is kept, for the ToUnicode map.
        if (g.size() == 1 && g[0] != 0)
            font.unicode.try_emplace(g[0], static_cast<char32_t>(c));
    }
}

PdfWriter::Run PdfWriter::prepare(const QRawFont& raw, const QList<quint32>& glyphs, const QList<QPointF>& positions)
{
    Run run;
    run.font = fontOf(raw);
    Font& font = *fonts_[run.font];
    run.size = raw.pixelSize();
    const qsizetype n = std::min(glyphs.size(), positions.size());
    // An empty run or a non-positive size yields empty ops, which draw() skips.
    if (n == 0 || run.size <= 0)
        return run;
    run.first = positions[0];
    if (!font.embedded) {
        // Each glyph's outline from the run's first glyph (PDF's y runs upwards).
        run.outlines = true;
        for (qsizetype i = 0; i < n; ++i) {
            const std::string& ops = font.outline(raw, glyphs[i]);
            if (!ops.empty())
                run.ops += "q 1 0 0 1 " + num(positions[i].x() - run.first.x()) + ' '
                           + num(run.first.y() - positions[i].y()) + " cm " + ops + "Q\n";
        }
        return run;
    }
    // One string of glyphs, moved only where a glyph stands more than a twentieth of a point
    // from where the face's advances put it; another line starts with a move of its own.
    const double size = run.size;
    std::string& ops = run.ops;
    ops = "[<";
    double x = 0;     // where the advances have put the next glyph, from the line's start
    double lineX = 0; // the line's start, from the first glyph
    double lineY = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 g = glyphs[i];
        const double gx = positions[i].x() - run.first.x();
        const double gy = run.first.y() - positions[i].y();
        const double off = gx - (lineX + x);
        // A vertical change of more than 0.005, or a horizontal jump of more than 50 points,
        // starts a new line with Td. Td is relative to the previous line's start, which is why
        // lineX and lineY are tracked.
        if (std::abs(gy - lineY) > 0.005 || std::abs(off) > 50) {
            ops += "> ] TJ " + num(gx - lineX) + ' ' + num(gy - lineY) + " Td [<";
            lineX = gx;
            lineY = gy;
            x = 0;
        } else if (std::abs(off) > 0.05) {
            // A TJ number moves the next glyph left by units/1000 of the size. With size 10 and a
            // glyph 0.3 pt right of its place, units is -30, and x then grows by 0.3 to match.
            const long units = std::lround(-off * 1000 / size);
            ops += "> " + std::to_string(units) + " <";
            x -= static_cast<double>(units) * size / 1000;
        }
        // Glyph codes beyond the face's count are dropped, so they cannot index the used vector.
        if (g < font.glyphCount) {
            hex4(ops, g);
            font.used[g] = true;
            x += font.width(g) * size / 1000;
        }
    }
    ops += "> ] TJ\n";
    return run;
}

void PdfWriter::draw(const Run& run, QPointF offset)
{
    if (run.ops.empty())
        return;
    if (!pageOpen_)
        newPage();
    const double x = run.first.x() + offset.x();
    // Each run is placed absolutely with Tm, with y flipped by the page height, so its ops only
    // need positions relative to the run's first glyph.
    const double y = height_ - (run.first.y() + offset.y());
    if (run.outlines) {
        endText();
        page_ += "q 1 0 0 1 " + num(x) + ' ' + num(y) + " cm\n" + run.ops + "Q\n";
        return;
    }
    if (!inText_) {
        page_ += "BT\n";
        inText_ = true;
        // Zeroing the size forces a Tf in each new text object, because Tf state does not outlive
        // ET. No drawn run has size 0, since prepare() leaves such runs empty.
        textSize_ = 0;
    }
    if (textFont_ != run.font || textSize_ != run.size) {
        page_ += "/F" + std::to_string(fonts_[run.font]->number) + ' ' + num(run.size, 3) + " Tf\n";
        textFont_ = run.font;
        textSize_ = run.size;
    }
    page_ += "1 0 0 1 " + num(x) + ' ' + num(y) + " Tm ";
    page_ += run.ops;
}

void PdfWriter::endText()
{
    // A text object must be closed before path operators such as re, m or l.
    if (inText_)
        page_ += "ET\n";
    inText_ = false;
}

void PdfWriter::line(QPointF from, QPointF to)
{
    if (!pageOpen_)
        newPage();
    endText();
    page_ +=
        num(from.x()) + ' ' + num(height_ - from.y()) + " m " + num(to.x()) + ' ' + num(height_ - to.y()) + " l S\n";
}

int PdfWriter::writeFont(Font& font)
{
    const int type0 = reserve();
    const int cid = reserve();
    const int descriptor = reserve();
    const int file = reserve();
    const int toUnicode = reserve();
    // The name a viewer shows: six letters for the subset, then the face without spaces.
    std::string name;
    // The subset tag is six capital letters counting font.number in base 26 from the lowest digit;
    // number 1 gives "BAAAAA". Non-ASCII letters and spaces of the face name are dropped.
    for (int k = 0, v = font.number; k < 6; ++k, v /= 26)
        name += static_cast<char>('A' + v % 26);
    name += '+';
    for (QChar c : font.raw.familyName() + "-" + font.raw.styleName())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += static_cast<char>(c.unicode());
        else if (c == '-')
            name += '-';

    // subset() must run before the widths loop, because it marks composite parts as used and they
    // need widths too.
    const std::string subset = font.subset();
    const double scale = 1000.0 / font.unitsPerEm;
    const Bytes head{font.head};
    const Bytes hhea{font.hhea};
    // head's xMin, yMin, xMax and yMax, scaled to PDF's 1000-unit glyph space.
    const std::string bbox = num(head.s16(36) * scale, 0) + ' ' + num(head.s16(38) * scale, 0) + ' '
                             + num(head.s16(40) * scale, 0) + ' ' + num(head.s16(42) * scale, 0);
    std::string widths;
    for (std::uint32_t g = 0; g < font.glyphCount; ++g)
        if (font.used[g])
            widths += std::to_string(g) + " [" + num(font.width(g), 1) + "] ";

    beginObject(type0);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts ["
          + std::to_string(cid) + " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>\nendobj\n");
    beginObject(cid);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
          + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
          + std::to_string(descriptor) + " 0 R /CIDToGIDMap /Identity /W [" + widths + "] >>\nendobj\n");
    beginObject(descriptor);
    write("<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" + bbox + "] /ItalicAngle 0 /Ascent "
          + num(hhea.s16(4) * scale, 0) + " /Descent " + num(hhea.s16(6) * scale, 0) + " /CapHeight "
          + num(hhea.s16(4) * scale, 0) + " /StemV 80 /FontFile2 " + std::to_string(file) + " 0 R >>\nendobj\n");
    // Length1 gives the font program's size before compression, as FontFile2 requires.
    writeStream(file, "/Length1 " + std::to_string(subset.size()), subset, true);

    std::vector<std::pair<quint32, char32_t>> map;
    for (const auto& [g, c] : font.unicode)
        if (g < font.glyphCount && font.used[g])
            map.emplace_back(g, c);
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Entries are written in blocks of at most 100, the limit of one beginbfchar section.
    for (std::size_t from = 0; from < map.size(); from += 100) {
        const std::size_t to = std::min(map.size(), from + 100);
        cmap += std::to_string(to - from) + " beginbfchar\n";
        for (std::size_t k = from; k < to; ++k) {
            cmap += '<';
            hex4(cmap, map[k].first);
            cmap += "> <";
            const char32_t c = map[k].second;
            // Characters beyond the BMP become a UTF-16 surrogate pair: U+1F600 gives D83D then
            // DE00.
            if (c >= 0x10000) {
                hex4(cmap, 0xD800 + ((c - 0x10000) >> 10));
                hex4(cmap, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                hex4(cmap, c);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(toUnicode, "", cmap, true);
    return type0;
}

void PdfWriter::finish()
{
    // A document with nothing drawn still gets one empty page, so the page tree is never empty.
    if (!pageOpen_ && pageObjects_.empty())
        newPage();
    endPage();
    std::string fonts;
    // Fonts are written after the last page, because only then is the set of used glyphs known.
    // Outline faces need no font resource.
    for (auto& font : fonts_) {
        if (!font->embedded)
            continue;
        const int object = writeFont(*font);
        fonts += "/F" + std::to_string(font->number) + ' ' + std::to_string(object) + " 0 R ";
    }
    beginObject(kResources);
    write("<< /Font << " + fonts + ">> >>\nendobj\n");
    beginObject(kPageTree);
    std::string kids;
    for (int id : pageObjects_)
        kids += std::to_string(id) + " 0 R ";
    write("<< /Type /Pages /Count " + std::to_string(pageObjects_.size()) + " /Kids [" + kids + "] >>\nendobj\n");
    beginObject(kCatalog);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    beginObject(kInfo);
    write("<< /Title " + literal(title_) + " /Creator (TALLIX) /Producer (TALLIX) >>\nendobj\n");

    const std::size_t xref = written_;
    // Entry 0 is the standard free-list head. Every entry is exactly 20 bytes, as the format
    // requires. Ids never begun keep offset 0 from the resize.
    std::string table = "xref\n0 " + std::to_string(nextObject_) + "\n0000000000 65535 f \n";
    offsets_.resize(nextObject_, 0);
    for (int id = 1; id < nextObject_; ++id) {
        std::array<char, 32> line{};
        std::snprintf(line.data(), line.size(), "%010zu 00000 n \n", offsets_[id]);
        table += line.data();
    }
    table += "trailer\n<< /Size " + std::to_string(nextObject_) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n"
             + std::to_string(xref) + "\n%%EOF\n";
    write(table);
}

} // namespace printing
