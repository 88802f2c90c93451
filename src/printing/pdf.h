#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

namespace core {
class SaveFile;
}

namespace printing {

/// Writes a PDF file of pages that hold text and straight lines, measured in points from the
/// page's top left.
///
/// Text comes as glyphs already laid out by Qt (the glyph runs of a QTextLayout). A TrueType
/// face is embedded with only the glyphs used and a map back to the characters, so the text
/// can be searched and copied; a face of another kind is drawn as outlines. A run of glyphs is
/// written as one string with a move only where Qt placed a glyph elsewhere than the face's own
/// advance would: a page of a timesheet is some 15 KB before compression, not the 77 KB of a
/// move and a show for every glyph, and ten thousand sheets are written in a fraction of the
/// time.
class PdfWriter {
public:
    /// Writes the file's head into `out`; pages are `width` by `height` points.
    PdfWriter(core::SaveFile& out, double width, double height, std::string title);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    /// Ends the page before (if any) and starts a new one.
    void newPage();
    /// Tells which characters `text` is made of in `font`, so that its glyphs read back as
    /// those characters.
    void noteText(const QRawFont& font, const QString& text);
    /// Glyphs of one face ready to be set anywhere: what a page writes for them, made once.
    /// Ten thousand timesheets repeat the same few thousand texts.
    struct Run {
        std::size_t font = 0;
        double size = 0;
        QPointF first;   ///< the first glyph's position
        std::string ops; ///< the rest, relative to the first glyph
        bool outlines = false;
    };
    /// Prepares glyphs of `font` at their baseline positions.
    Run prepare(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions);
    /// Draws a prepared run moved by `offset`.
    void draw(const Run& run, QPointF offset);
    /// Draws glyphs of `font` at their baseline positions.
    void glyphs(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions)
    {
        draw(prepare(font, glyphs, positions), QPointF(0, 0));
    }
    /// A hairline from one point to another.
    void line(QPointF from, QPointF to);
    /// A rectangle filled with a colour (0xRRGGBB), top left and size in points.
    void fill(double x, double y, double width, double height, std::uint32_t rgb);
    /// Ends the last page and writes the fonts, the page tree and the cross-reference table.
    void finish();

    int pages() const { return static_cast<int>(pageObjects_.size()); }

private:
    struct Font;

    std::size_t fontOf(const QRawFont& raw);
    void endText();
    int reserve() { return nextObject_++; }
    void write(std::string_view bytes);
    void beginObject(int id);
    void writeStream(int id, const std::string& dictionary, const std::string& data, bool compress);
    void endPage();
    /// Writes the face and its measures; returns the number of the object the pages name.
    int writeFont(Font& font);

    core::SaveFile& out_;
    double width_;
    double height_;
    std::string title_;
    std::size_t written_ = 0;
    int nextObject_ = 1;
    std::vector<std::size_t> offsets_; ///< by object number; 0 for one not written yet
    std::vector<int> pageObjects_;
    bool pageOpen_ = false;
    std::string page_;    ///< the open page's drawing, before compression
    bool inText_ = false; ///< the page is within BT ... ET
    std::size_t textFont_ = 0;
    double textSize_ = 0;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<std::pair<QRawFont, std::size_t>> lastFonts_; ///< the faces at their sizes seen so far
};

} // namespace printing
