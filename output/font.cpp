#include "output/font.h"

#include "wireplot/output/file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace wireplot::output {

#ifndef PLOT_FONT_FILE
#define PLOT_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
const char* const DefaultFontFile = PLOT_FONT_FILE;

char32_t NextCodePoint(std::string_view Text, std::size_t& At) {
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned First = Byte(At);
    if (First < 0x80) {
        ++At;
        return First;
    }
    int Length = 0;
    char32_t Value = 0, Least = 0;
    if (First >= 0xC2 && First <= 0xDF) {
        Length = 2;
        Value = First & 0x1F;
        Least = 0x80;
    } else if (First >= 0xE0 && First <= 0xEF) {
        Length = 3;
        Value = First & 0x0F;
        Least = 0x800;
    } else if (First >= 0xF0 && First <= 0xF4) {
        Length = 4;
        Value = First & 0x07;
        Least = 0x10000;
    }
    if (Length == 0 || At + Length > Text.size()) {
        ++At;
        return 0xFFFD;
    }
    for (int i = 1; i < Length; ++i) {
        const unsigned Next = Byte(At + i);
        if ((Next & 0xC0) != 0x80) {
            ++At;
            return 0xFFFD;
        }
        Value = (Value << 6) | (Next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (Value < Least || (Value >= 0xD800 && Value <= 0xDFFF) || Value > 0x10FFFF) {
        ++At;
        return 0xFFFD;
    }
    At += Length;
    return Value;
}

struct TFont::TFace {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    hb_font_t* Shaper = nullptr; // the face as HarfBuzz shapes with it
    hb_buffer_t* Buffer = nullptr;
    int Size = 0;
    ~TFace() {
        if (Buffer) hb_buffer_destroy(Buffer);
        if (Shaper) hb_font_destroy(Shaper);
        if (Face) FT_Done_Face(Face);
        if (Library) FT_Done_FreeType(Library);
    }
};

TFont::TFont(const std::string& Path) : Face_(std::make_unique<TFace>()) {
    if (FT_Init_FreeType(&Face_->Library) != 0)
        throw EOutput("cannot draw text: the font engine does not start");
    if (FT_New_Face(Face_->Library, Path.c_str(), 0, &Face_->Face) != 0)
        throw EOutput("cannot draw text: the font '" + Path +
                      "' cannot be read (it comes with the package fonts-dejavu-core)");
    if (!FT_IS_SCALABLE(Face_->Face))
        throw EOutput("cannot draw text: the font '" + Path + "' is not scalable");
    Face_->Shaper = hb_ft_font_create_referenced(Face_->Face);
    Face_->Buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(Face_->Buffer))
        throw EOutput("cannot draw text: the text shaper has no memory");
    // Advances as the glyphs are rendered: hinted across the baseline only.
    hb_ft_font_set_load_flags(Face_->Shaper, FT_LOAD_TARGET_LIGHT);
}

TFont::~TFont() = default;

bool TFont::SetSize(int Size) {
    if (Size < 1) return false;
    Size = std::min(Size, MaxTextSize);
    if (Face_->Size != Size) {
        if (FT_Set_Pixel_Sizes(Face_->Face, 0, static_cast<FT_UInt>(Size)) != 0)
            throw EOutput("cannot draw text at " + std::to_string(Size) + " pixels");
        Face_->Size = Size;
        hb_ft_font_changed(Face_->Shaper);
    }
    return true;
}

// Each glyph rendered in turn, with the pen's whole-pixel position at its start. The text is
// shaped by HarfBuzz, so that joined and right-to-left scripts read as they should; kerning and
// ligatures are left out so that a Latin text measures the sum of its characters. Hinting only
// across the baseline keeps the shapes of the face's own widths.
void TFont::Lay(
    std::string_view Text,
    const std::function<void(const TGlyphImage&, int PenX, unsigned Glyph, char32_t Code)>& Put) {
    FT_Face Face = Face_->Face;
    hb_buffer_t* Buffer = Face_->Buffer;
    hb_unicode_funcs_t* Unicode = hb_unicode_funcs_get_default();
    // The Unicode bidirectional algorithm (FriBidi) gives each character a level, the
    // paragraph's direction that of its first strong character: even levels read left to right,
    // odd ones right to left.
    Codes_.clear();
    Starts_.clear();
    for (std::size_t At = 0; At < Text.size();) {
        Starts_.push_back(At);
        Codes_.push_back(NextCodePoint(Text, At));
    }
    Starts_.push_back(Text.size());
    const auto Count = static_cast<FriBidiStrIndex>(Codes_.size());
    Types_.resize(Codes_.size());
    Brackets_.resize(Codes_.size());
    Levels_.resize(Codes_.size());
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t) &&
                  sizeof(FriBidiCharType) == sizeof(std::uint32_t) &&
                  sizeof(FriBidiBracketType) == sizeof(std::uint32_t) &&
                  sizeof(FriBidiLevel) == sizeof(std::uint8_t));
    const auto* Chars = reinterpret_cast<const FriBidiChar*>(Codes_.data());
    auto* Types = reinterpret_cast<FriBidiCharType*>(Types_.data());
    auto* Brackets = reinterpret_cast<FriBidiBracketType*>(Brackets_.data());
    auto* Levels = reinterpret_cast<FriBidiLevel*>(Levels_.data());
    fribidi_get_bidi_types(Chars, Count, Types);
    fribidi_get_bracket_types(Chars, Count, Types, Brackets);
    FriBidiParType Paragraph = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(Types, Brackets, Count, &Paragraph, Levels) == 0)
        std::fill(Levels_.begin(), Levels_.end(), std::uint8_t(0)); // out of memory: as given
    // Runs of one level and one script, spaces, digits and marks going with the run they are
    // in; HarfBuzz shapes each in its level's direction.
    Runs_.clear();
    std::uint8_t RunLevel = 0;
    hb_script_t Current = HB_SCRIPT_COMMON;
    for (std::size_t k = 0; k < Codes_.size(); ++k) {
        const hb_script_t Script = hb_unicode_script(Unicode, Codes_[k]);
        const bool Own = Script != HB_SCRIPT_COMMON && Script != HB_SCRIPT_INHERITED &&
                         Script != HB_SCRIPT_UNKNOWN;
        if (Runs_.empty() || Levels_[k] != RunLevel ||
            (Own && Current != HB_SCRIPT_COMMON && Script != Current)) {
            Runs_.push_back({Starts_[k], Starts_[k], Levels_[k]});
            RunLevel = Levels_[k];
            Current = HB_SCRIPT_COMMON;
        }
        Runs_.back().To = Starts_[k + 1];
        if (Own) Current = Script;
    }
    // Shown in visual order: from the highest level down to the lowest odd one, every stretch
    // of runs at that level or above is reversed.
    std::uint8_t Highest = 0, LowestOdd = 255;
    for (const std::uint8_t L : Levels_) {
        Highest = std::max(Highest, L);
        if (L & 1) LowestOdd = std::min(LowestOdd, L);
    }
    for (int Level = Highest; Level >= LowestOdd && Level > 0; --Level)
        for (std::size_t k = 0; k < Runs_.size();) {
            if (Runs_[k].Level < Level) {
                ++k;
                continue;
            }
            std::size_t End = k;
            while (End < Runs_.size() && Runs_[End].Level >= Level)
                ++End;
            std::reverse(Runs_.begin() + std::ptrdiff_t(k), Runs_.begin() + std::ptrdiff_t(End));
            k = End;
        }
    static const hb_feature_t Features[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    FT_Pos Pen = 0; // 26.6
    for (const auto& [RunFrom, RunTo, RunLevel] : Runs_) {
        hb_buffer_clear_contents(Buffer);
        hb_buffer_set_content_type(Buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        hb_buffer_set_direction(Buffer, RunLevel & 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Characters as NextCodePoint reads them, each cluster the byte it starts at.
        for (std::size_t At = RunFrom; At < RunTo;) {
            const std::size_t From = At;
            hb_buffer_add(Buffer, NextCodePoint(Text, At), static_cast<unsigned>(From));
        }
        hb_buffer_guess_segment_properties(Buffer);
        hb_shape(Face_->Shaper, Buffer, Features, 2);
        unsigned Count = 0;
        const hb_glyph_info_t* Infos = hb_buffer_get_glyph_infos(Buffer, &Count);
        const hb_glyph_position_t* Places = hb_buffer_get_glyph_positions(Buffer, &Count);
        for (unsigned k = 0; k < Count; ++k) {
            std::size_t At = Infos[k].cluster;
            const char32_t Code = At < Text.size() ? NextCodePoint(Text, At) : 0xFFFD;
            char32_t Shown = Code;
            FT_UInt Glyph = Infos[k].codepoint;
            const bool Missing = Glyph == 0;
            if (Missing) {
                Glyph = FT_Get_Char_Index(Face, 0xFFFD);
                Shown = 0xFFFD;
            }
            if (FT_Load_Glyph(Face, Glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
            const FT_GlyphSlot Slot = Face->glyph;
            if (Slot->format != FT_GLYPH_FORMAT_BITMAP ||
                Slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY ||
                Slot->bitmap.pitch < static_cast<int>(Slot->bitmap.width))
                continue;
            const FT_Pos OffsetX = Missing ? 0 : Places[k].x_offset;
            const FT_Pos OffsetY = Missing ? 0 : Places[k].y_offset;
            const int PenX = static_cast<int>((Pen + OffsetX + 32) >> 6);
            const TGlyphImage Image{Slot->bitmap_left,
                                    -Slot->bitmap_top - static_cast<int>((OffsetY + 32) >> 6),
                                    static_cast<int>(Slot->bitmap.width),
                                    static_cast<int>(Slot->bitmap.rows),
                                    Slot->bitmap.pitch,
                                    Slot->bitmap.buffer};
            Put(Image, PenX, Glyph, Shown);
            // The rendered glyph's own advance, as a text unshaped has it; a mark that the
            // shaping sets on the glyph before it takes none.
            Pen += !Missing && Places[k].x_advance == 0 ? 0 : Slot->advance.x;
        }
    }
    // The end of the last advance, for the box.
    const TGlyphImage End{0, 0, 0, 0, 0, nullptr};
    Put(End, static_cast<int>((Pen + 32) >> 6), 0, 0);
}

TTextLayout TFont::Measure(std::string_view Text, int Size) {
    if (!SetSize(Size) || Text.empty()) return {};
    const FT_Size_Metrics& Metrics = Face_->Face->size->metrics;
    TTextLayout Layout;
    Layout.Ascent = static_cast<int>((Metrics.ascender + 63) >> 6);
    Layout.Height = Layout.Ascent + static_cast<int>((-Metrics.descender + 63) >> 6);
    int Left = 0, Right = 0, Advance = 0;
    Lay(Text, [&](const TGlyphImage& Image, int PenX, unsigned, char32_t) {
        Advance = PenX;
        Right = std::max(Right, PenX);
        if (Image.Width > 0 && Image.Rows > 0) {
            Left = std::min(Left, PenX + Image.Left);
            Right = std::max(Right, PenX + Image.Left + Image.Width);
        }
    });
    Layout.Advance = Advance;
    Layout.Width = Right - Left;
    Layout.Origin = -Left;
    return Layout;
}

void TFont::Render(std::string_view Text, int Size,
                   const std::function<void(const TGlyphImage&)>& Put) {
    if (!SetSize(Size)) return;
    Lay(Text, [&](const TGlyphImage& Image, int PenX, unsigned, char32_t) {
        if (Image.Width <= 0 || Image.Rows <= 0) return;
        TGlyphImage Placed = Image;
        Placed.Left += PenX;
        Put(Placed);
    });
}

void TFont::Place(std::string_view Text, int Size, const std::function<void(TPlacedGlyph)>& Put) {
    if (!SetSize(Size)) return;
    Lay(Text, [&](const TGlyphImage& Image, int PenX, unsigned Glyph, char32_t Code) {
        if (Image.Coverage || Image.Width > 0 || Code != 0) Put({Glyph, Code, PenX});
    });
}

TFaceMetrics TFont::Metrics() const {
    const FT_Face Face = Face_->Face;
    TFaceMetrics M;
    M.UnitsPerEm = Face->units_per_EM;
    M.Ascender = Face->ascender;
    M.Descender = Face->descender;
    M.XMin = static_cast<int>(Face->bbox.xMin);
    M.YMin = static_cast<int>(Face->bbox.yMin);
    M.XMax = static_cast<int>(Face->bbox.xMax);
    M.YMax = static_cast<int>(Face->bbox.yMax);
    M.Glyphs = static_cast<unsigned>(Face->num_glyphs);
    if (const char* Name = FT_Get_Postscript_Name(Face))
        for (; *Name; ++Name)
            if (std::isalnum(static_cast<unsigned char>(*Name)) || *Name == '-') M.Name += *Name;
    if (M.Name.empty()) M.Name = "Sans";
    return M;
}

int TFont::AdvanceUnits(unsigned Glyph) const {
    FT_Fixed Advance = 0;
    if (FT_Get_Advance(Face_->Face, Glyph, FT_LOAD_NO_SCALE, &Advance) != 0) return 0;
    return static_cast<int>(Advance);
}

std::string TFont::Table(std::string_view Tag) const {
    if (Tag.size() != 4) return {};
    const FT_ULong Name = FT_MAKE_TAG(Tag[0], Tag[1], Tag[2], Tag[3]);
    FT_ULong Length = 0;
    if (FT_Load_Sfnt_Table(Face_->Face, Name, 0, nullptr, &Length) != 0) return {};
    std::string Bytes(Length, '\0');
    if (FT_Load_Sfnt_Table(Face_->Face, Name, 0, reinterpret_cast<FT_Byte*>(Bytes.data()),
                           &Length) != 0)
        return {};
    return Bytes;
}

} // namespace wireplot::output
