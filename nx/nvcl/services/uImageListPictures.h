// The pictures of the built-in image lists, drawn by the program at the sizes of the list
// table (uImageListACe): each list's strip is a bitmap resource of the list's resource name,
// painted with the canvas when it is loaded, on the fuchsia ground the lists cut away.
// Buttons carry their glyphs side by side (normal, disabled, pressed, down). The message-box
// images follow the message types (error, warning, question, information, exclamation,
// stop); image 27 of "ButtonImages" is the copy glyph; "ComponentImages" holds the edits'
// and combo boxes' drop-down arrow (images 0 to 5) and the browse button's three dots (30 to
// 35), one pair per state (disabled, normal, hot). Colour set 1 has its own grid indicators
// ("GRIDINDICATORS_1").
#pragma once

#include "platform/graphics/Surface.h"

// Registers the resources of every built-in list (once; later calls do nothing).
void RegisterImageListPictures();
// The strip of a resource (names compared ignoring case); raises EResNotFound for a name
// that is not one of the built-in lists' resources.
nx_graphics::TSurface PaintImageListStrip(const String& AResourceName);
// The instance handle that stands for the module's own resources.
uintptr_t ImageListPicturesInstance();
