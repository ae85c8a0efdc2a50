#include "output/font.h"

#include "wireplot/output/file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <hb-ft.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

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

// One face: the main one or a fallback, as FreeType renders it and HarfBuzz shapes with it.
struct TFont::TFace {
    FT_Face Face = nullptr;
    hb_font_t* Shaper = nullptr;
    int Size = 0;
    std::string Path;
    int Index = 0; // within a collection
    ~TFace() {
        if (Shaper) hb_font_destroy(Shaper);
        if (Face) FT_Done_Face(Face);
    }
};

struct TFont::TEngine {
    FT_Library Library = nullptr;
    hb_buffer_t* Buffer = nullptr;
    // The main face first, then fallbacks in the order they were first needed.
    std::vector<std::unique_ptr<TFace>> Faces;
    std::vector<char32_t> Lacking; // characters no face found has, sorted
    std::unique_ptr<TFace> Load(const std::string& Path, int Index) const {
        auto Face = std::make_unique<TFace>();
        if (FT_New_Face(Library, Path.c_str(), Index, &Face->Face) != 0) return nullptr;
        Face->Path = Path;
        Face->Index = Index;
        Face->Shaper = hb_ft_font_create_referenced(Face->Face);
        // Advances as the glyphs are rendered: hinted across the baseline only.
        hb_ft_font_set_load_flags(Face->Shaper, FT_LOAD_TARGET_LIGHT);
        return Face;
    }
    ~TEngine() {
        Faces.clear();
        if (Buffer) hb_buffer_destroy(Buffer);
        if (Library) FT_Done_FreeType(Library);
    }
};

namespace {

// Fallback faces beyond the main one, at most: each holds its file open.
constexpr std::size_t MostFallbacks = 8;

// Whether a face has TrueType outlines, which every output can draw and embed.
bool HasOutlines(FT_Face Face) {
    FT_ULong Length = 0;
    return FT_IS_SCALABLE(Face) &&
           FT_Load_Sfnt_Table(Face, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &Length) == 0 &&
           Length > 0;
}

// Characters that take the face of the character before them: marks, joiners and variation
// selectors belong to their base.
bool Attaches(hb_unicode_funcs_t* Unicode, char32_t Code) {
    const hb_unicode_general_category_t Category = hb_unicode_general_category(Unicode, Code);
    return Category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           Category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           Category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || Code == 0x200C ||
           Code == 0x200D || (Code >= 0xFE00 && Code <= 0xFE0F) ||
           (Code >= 0xE0100 && Code <= 0xE01EF);
}

} // namespace

TFont::TFont(const std::string& Path) : Engine_(std::make_unique<TEngine>()) {
    if (FT_Init_FreeType(&Engine_->Library) != 0)
        throw EOutput("cannot draw text: the font engine does not start");
    auto Main = Engine_->Load(Path, 0);
    if (!Main)
        throw EOutput("cannot draw text: the font '" + Path +
                      "' cannot be read (it comes with the package fonts-dejavu-core)");
    if (!FT_IS_SCALABLE(Main->Face))
        throw EOutput("cannot draw text: the font '" + Path + "' is not scalable");
    Engine_->Faces.push_back(std::move(Main));
    Engine_->Buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(Engine_->Buffer))
        throw EOutput("cannot draw text: the text shaper has no memory");
}

TFont::~TFont() = default;

bool TFont::SetSize(int Size) {
    if (Size < 1) return false;
    Size_ = std::min(Size, MaxTextSize);
    return Sized(0);
}

// Sets a face to the size asked for last; false when it cannot take it.
bool TFont::Sized(unsigned Index) {
    TFace& Face = *Engine_->Faces[Index];
    if (Face.Size == Size_) return true;
    if (FT_Set_Pixel_Sizes(Face.Face, 0, static_cast<FT_UInt>(Size_)) != 0) {
        if (Index == 0) throw EOutput("cannot draw text at " + std::to_string(Size_) + " pixels");
        return false;
    }
    Face.Size = Size_;
    hb_ft_font_changed(Face.Shaper);
    return true;
}

// The face a character is drawn from: the main one when it has the character, else the first
// fallback that has it, else one that fontconfig finds (a scalable face of TrueType outlines
// without colour), else the main one, which shows its replacement mark.
unsigned TFont::FaceFor(char32_t Code) {
    auto& Faces = Engine_->Faces;
    for (unsigned k = 0; k < Faces.size(); ++k)
        if (FT_Get_Char_Index(Faces[k]->Face, Code) != 0) return k;
    auto& Lacking = Engine_->Lacking;
    const auto Known = std::lower_bound(Lacking.begin(), Lacking.end(), Code);
    if (Known != Lacking.end() && *Known == Code) return 0;
    if (Faces.size() <= MostFallbacks) {
        static std::once_flag Started;
        static bool Ready = false;
        std::call_once(Started, [] { Ready = FcInit() == FcTrue; });
        FcPattern* Pattern = Ready ? FcPatternCreate() : nullptr;
        FcCharSet* Wanted = Ready ? FcCharSetCreate() : nullptr;
        FcFontSet* Found = nullptr;
        if (Pattern && Wanted && FcCharSetAddChar(Wanted, Code) &&
            FcPatternAddCharSet(Pattern, FC_CHARSET, Wanted) &&
            FcPatternAddString(Pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>("sans-serif")) &&
            FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue) &&
            FcConfigSubstitute(nullptr, Pattern, FcMatchPattern)) {
            FcDefaultSubstitute(Pattern);
            FcResult Result = FcResultMatch;
            Found = FcFontSort(nullptr, Pattern, FcFalse, nullptr, &Result);
        }
        for (int k = 0; Found && k < Found->nfont; ++k) {
            const FcPattern* Font = Found->fonts[k];
            FcCharSet* Has = nullptr;
            FcChar8* File = nullptr;
            FcChar8* Format = nullptr;
            FcBool Colour = FcFalse;
            int Index = 0;
            if (FcPatternGetCharSet(Font, FC_CHARSET, 0, &Has) != FcResultMatch ||
                !FcCharSetHasChar(Has, Code) ||
                FcPatternGetString(Font, FC_FILE, 0, &File) != FcResultMatch ||
                FcPatternGetString(Font, FC_FONTFORMAT, 0, &Format) != FcResultMatch ||
                std::string_view(reinterpret_cast<const char*>(Format)) != "TrueType" ||
                (FcPatternGetBool(Font, FC_COLOR, 0, &Colour) == FcResultMatch && Colour))
                continue;
            FcPatternGetInteger(Font, FC_INDEX, 0, &Index);
            auto Face = Engine_->Load(reinterpret_cast<const char*>(File), Index);
            if (!Face || !HasOutlines(Face->Face) || FT_Get_Char_Index(Face->Face, Code) == 0)
                continue;
            Faces.push_back(std::move(Face));
            break;
        }
        if (Found) FcFontSetDestroy(Found);
        if (Wanted) FcCharSetDestroy(Wanted);
        if (Pattern) FcPatternDestroy(Pattern);
        if (FT_Get_Char_Index(Faces.back()->Face, Code) != 0 && Faces.size() > 1)
            return static_cast<unsigned>(Faces.size() - 1);
    }
    Lacking.insert(std::lower_bound(Lacking.begin(), Lacking.end(), Code), Code);
    return 0;
}

// Each glyph rendered in turn, with the pen's whole-pixel position at its start. The text is
// shaped by HarfBuzz, so that joined and right-to-left scripts read as they should; kerning and
// ligatures are left out so that a Latin text measures the sum of its characters. Hinting only
// across the baseline keeps the shapes of the face's own widths.
void TFont::Lay(std::string_view Text,
                const std::function<void(const TGlyphImage&, int PenX, const TPlacedGlyph&)>& Put) {
    hb_buffer_t* Buffer = Engine_->Buffer;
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
    // The face of each character: a mark or joiner stays with its base where that face has it.
    Faces_.resize(Codes_.size());
    for (std::size_t k = 0; k < Codes_.size(); ++k) {
        const std::uint8_t Before = k > 0 ? Faces_[k - 1] : 0;
        const bool WithBase = k > 0 && Before != 0 && Attaches(Unicode, Codes_[k]) &&
                              (Codes_[k] == 0x200D || Codes_[k] == 0x200C ||
                               FT_Get_Char_Index(Engine_->Faces[Before]->Face, Codes_[k]) != 0);
        Faces_[k] = WithBase ? Before : static_cast<std::uint8_t>(FaceFor(Codes_[k]));
    }
    // Runs of one level, one script and one face, spaces, digits and marks going with the run
    // they are in; HarfBuzz shapes each in its level's direction.
    Runs_.clear();
    std::uint8_t RunLevel = 0;
    hb_script_t Current = HB_SCRIPT_COMMON;
    for (std::size_t k = 0; k < Codes_.size(); ++k) {
        const hb_script_t Script = hb_unicode_script(Unicode, Codes_[k]);
        const bool Own = Script != HB_SCRIPT_COMMON && Script != HB_SCRIPT_INHERITED &&
                         Script != HB_SCRIPT_UNKNOWN;
        if (Runs_.empty() || Levels_[k] != RunLevel || Faces_[k] != Runs_.back().Face ||
            (Own && Current != HB_SCRIPT_COMMON && Script != Current)) {
            Runs_.push_back({Starts_[k], Starts_[k], Levels_[k], Faces_[k]});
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
    for (const auto& [RunFrom, RunTo, RunLevel, RunFace] : Runs_) {
        // A fallback face that cannot take the size draws through the main face's marks.
        const unsigned FaceIndex = Sized(RunFace) ? RunFace : 0;
        TFace& Shaping = *Engine_->Faces[FaceIndex];
        FT_Face Face = Shaping.Face;
        const bool Rtl = RunLevel & 1;
        hb_buffer_clear_contents(Buffer);
        hb_buffer_set_content_type(Buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        hb_buffer_set_direction(Buffer, Rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Characters as NextCodePoint reads them, each cluster the byte it starts at.
        for (std::size_t At = RunFrom; At < RunTo;) {
            const std::size_t From = At;
            hb_buffer_add(Buffer, NextCodePoint(Text, At), static_cast<unsigned>(From));
        }
        hb_buffer_guess_segment_properties(Buffer);
        hb_shape(Shaping.Shaper, Buffer, Features, 2);
        unsigned Count = 0;
        const hb_glyph_info_t* Infos = hb_buffer_get_glyph_infos(Buffer, &Count);
        const hb_glyph_position_t* Places = hb_buffer_get_glyph_positions(Buffer, &Count);
        for (unsigned k = 0; k < Count; ++k) {
            const unsigned Cluster = Infos[k].cluster;
            std::size_t At = Cluster;
            const char32_t Code = At < Text.size() ? NextCodePoint(Text, At) : 0xFFFD;
            // A cluster's text runs to the next cluster in reading order: glyphs lie in the
            // run's direction, so that one follows in the buffer left to right and precedes it
            // right to left. The first glyph of a cluster stands for all of it.
            std::size_t End = RunTo;
            if (Rtl) {
                for (unsigned j = k; j-- > 0;)
                    if (Infos[j].cluster != Cluster) {
                        End = Infos[j].cluster;
                        break;
                    }
            } else {
                for (unsigned j = k + 1; j < Count; ++j)
                    if (Infos[j].cluster != Cluster) {
                        End = Infos[j].cluster;
                        break;
                    }
            }
            const bool Leads = k == 0 || Infos[k - 1].cluster != Cluster;
            const std::string_view Stands =
                Leads && Cluster < End ? Text.substr(Cluster, End - Cluster) : std::string_view();
            char32_t Shown = Code;
            FT_UInt Glyph = Infos[k].codepoint;
            const bool Missing = Glyph == 0;
            unsigned Drawn = FaceIndex;
            if (Missing) {
                Face = Engine_->Faces[0]->Face;
                Drawn = 0;
                Glyph = FT_Get_Char_Index(Face, 0xFFFD);
                Shown = 0xFFFD;
            }
            if (FT_Load_Glyph(Face, Glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
            const FT_GlyphSlot Slot = Face->glyph;
            Face = Shaping.Face;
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
            Put(Image, PenX, {Glyph, Shown, PenX, Drawn, Stands, Rtl});
            // The rendered glyph's own advance, as a text unshaped has it; a mark that the
            // shaping sets on the glyph before it takes none.
            Pen += !Missing && Places[k].x_advance == 0 ? 0 : Slot->advance.x;
        }
    }
    // The end of the last advance, for the box.
    const TGlyphImage End{0, 0, 0, 0, 0, nullptr};
    const int Last = static_cast<int>((Pen + 32) >> 6);
    Put(End, Last, {0, 0, Last, 0, {}, false});
}

TTextLayout TFont::Measure(std::string_view Text, int Size) {
    if (!SetSize(Size) || Text.empty()) return {};
    const FT_Size_Metrics& Metrics = Engine_->Faces[0]->Face->size->metrics;
    TTextLayout Layout;
    Layout.Ascent = static_cast<int>((Metrics.ascender + 63) >> 6);
    Layout.Height = Layout.Ascent + static_cast<int>((-Metrics.descender + 63) >> 6);
    int Left = 0, Right = 0, Advance = 0;
    Lay(Text, [&](const TGlyphImage& Image, int PenX, const TPlacedGlyph&) {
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
    Lay(Text, [&](const TGlyphImage& Image, int PenX, const TPlacedGlyph&) {
        if (Image.Width <= 0 || Image.Rows <= 0) return;
        TGlyphImage Placed = Image;
        Placed.Left += PenX;
        Put(Placed);
    });
}

void TFont::Place(std::string_view Text, int Size, const std::function<void(TPlacedGlyph)>& Put) {
    if (!SetSize(Size)) return;
    Lay(Text, [&](const TGlyphImage& Image, int, const TPlacedGlyph& G) {
        if (Image.Coverage || Image.Width > 0 || G.Code != 0) Put(G);
    });
}

TFaceMetrics TFont::Metrics(unsigned Index) const {
    if (Index >= Engine_->Faces.size()) Index = 0;
    const FT_Face Face = Engine_->Faces[Index]->Face;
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

int TFont::AdvanceUnits(unsigned Glyph, unsigned Index) const {
    if (Index >= Engine_->Faces.size()) return 0;
    FT_Fixed Advance = 0;
    if (FT_Get_Advance(Engine_->Faces[Index]->Face, Glyph, FT_LOAD_NO_SCALE, &Advance) != 0)
        return 0;
    return static_cast<int>(Advance);
}

std::string TFont::Table(std::string_view Tag) const {
    if (Tag.size() != 4) return {};
    const FT_Face Face = Engine_->Faces[0]->Face;
    const FT_ULong Name = FT_MAKE_TAG(Tag[0], Tag[1], Tag[2], Tag[3]);
    FT_ULong Length = 0;
    if (FT_Load_Sfnt_Table(Face, Name, 0, nullptr, &Length) != 0) return {};
    std::string Bytes(Length, '\0');
    if (FT_Load_Sfnt_Table(Face, Name, 0, reinterpret_cast<FT_Byte*>(Bytes.data()), &Length) != 0)
        return {};
    return Bytes;
}

TFontSubset TFont::Subset(unsigned Index, const std::vector<unsigned>& Glyphs) const {
    TFontSubset Out;
    if (Index >= Engine_->Faces.size()) return Out;
    const TFace& Source = *Engine_->Faces[Index];
    hb_blob_t* Blob = hb_blob_create_from_file_or_fail(Source.Path.c_str());
    hb_face_t* Face = Blob ? hb_face_create(Blob, static_cast<unsigned>(Source.Index)) : nullptr;
    hb_subset_input_t* Input = hb_subset_input_create_or_fail();
    hb_subset_plan_t* Plan = nullptr;
    hb_face_t* Cut = nullptr;
    if (Face && Input) {
        hb_set_t* Keep = hb_subset_input_glyph_set(Input);
        for (const unsigned G : Glyphs)
            hb_set_add(Keep, G);
        // A document's reader needs the outlines and their metrics: no shaping tables, no
        // character map (the page names glyphs), no hinting (readers scale outlines alone).
        hb_subset_input_set_flags(Input, HB_SUBSET_FLAGS_NO_HINTING);
        hb_set_t* Drop = hb_subset_input_set(Input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const char* Tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx",
                                "kerx", "feat", "cmap", "name", "post", "gasp", "hdmx", "LTSH",
                                "VDMX", "DSIG", "FFTM", "OS/2", "vhea", "vmtx", "VORG"})
            hb_set_add(Drop, hb_tag_from_string(Tag, 4));
        hb_subset_input_set(Input, HB_SUBSET_SETS_UNICODE); // left empty
        Plan = hb_subset_plan_create_or_fail(Face, Input);
        Cut = Plan ? hb_subset_plan_execute_or_fail(Plan) : nullptr;
    }
    if (Cut) {
        const hb_map_t* Renumbered = hb_subset_plan_old_to_new_glyph_mapping(Plan);
        hb_blob_t* Bytes = hb_face_reference_blob(Cut);
        unsigned Length = 0;
        const char* Data = hb_blob_get_data(Bytes, &Length);
        bool Whole = Data && Length > 0;
        for (const unsigned G : Glyphs) {
            const hb_codepoint_t New = hb_map_get(Renumbered, G);
            Whole = Whole && New != HB_MAP_VALUE_INVALID;
            Out.Glyph.push_back(New);
        }
        if (Whole)
            Out.Bytes.assign(Data, Length);
        else
            Out.Glyph.clear();
        hb_blob_destroy(Bytes);
        hb_face_destroy(Cut);
    }
    if (Plan) hb_subset_plan_destroy(Plan);
    if (Input) hb_subset_input_destroy(Input);
    if (Face) hb_face_destroy(Face);
    if (Blob) hb_blob_destroy(Blob);
    return Out;
}

} // namespace wireplot::output
