// Pictures the program draws itself: the transport button glyphs in their normal and disabled
// forms, the title-bar buttons and the product picture.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace veltrano {

enum class Glyph {
    Synchro,
    Eject,
    Play,
    Rewind,
    Pause,
    Stop,
    Record,
    Clock,
    Sound,
    Minimize,
    Close
};

// 16 x 16 glyph; disabled: the same shape in grey with a white shadow, as disabled glyphs look.
QPixmap GlyphPixmap(Glyph glyph, bool enabled);
// Both forms, so a disabled button shows its grey glyph.
QIcon GlyphIcon(Glyph glyph);

// The accept and cancel glyphs of the small panels: a green tick and a red cross, 16 x 16.
QIcon ChoiceGlyph(bool accept);

// A receiver antenna under a satellite orbit; `withName` adds the program name below.
QPixmap ProductPicture(int width, int height, bool withName);

} // namespace veltrano
