// The style engine: one include for its parts.
// - uVclStyles.Bitmaps: style pictures, links, the picture list and the shared routines;
// - uVclStyles.Tables: colours, system colours, fonts, options, margins, the font object;
// - uVclStyles.Drawing: the drawing interface TSeCustomStyle with its records;
// - uVclStyles.Objects: the base style object, its records, layout, drawing and regions;
// - uVclStyles.Kinds: the ten style-object kinds and their registration;
// - uVclStyles.Source: the style source and the style file;
// - uVclStyles.Style: the style that paints from a loaded style file (TSeStyle), its object
//   slots, window frames and control kinds (uVclStyles.Painting.cpp).
#pragma once

#include "nx/styles/uVclStyles.Bitmaps.h"
#include "nx/styles/uVclStyles.Drawing.h"
#include "nx/styles/uVclStyles.Kinds.h"
#include "nx/styles/uVclStyles.Objects.h"
#include "nx/styles/uVclStyles.Source.h"
#include "nx/styles/uVclStyles.Style.h"
#include "nx/styles/uVclStyles.Tables.h"
