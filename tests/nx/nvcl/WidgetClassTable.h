// The classes that worlds of widgets are built of, for the widget-lifetime fuzz target and the
// sweeps of the controls' tests: every control, grid, menu, action, data source, data set,
// image list, style and frame class of the framework, each with the factory that makes one.
// The published classes among them are the ones the published-class registry knows (its
// completeness test lives in tests/nx/nvcl/controls/WidgetClassTableTest.cpp); the others
// are the classes the registry does not describe (data sources and sets, menus, image lists,
// style sources, frames and forms, the multi-line grid's columns).
#pragma once

#include "platform/classes/Classes.h"
#include "platform/graphics/ImageList.h"

#include <functional>
#include <vector>

namespace widget_world {

struct TWorldClass {
  // The class name, as ClassName gives it (and the registry, for a published class).
  const char16_t* Name;
  // Makes one with the owner given (nil: none); nil for image lists.
  std::function<TComponent*(TComponent* AOwner)> Create;
  // Image lists only (they are no components): makes an empty one of 16 x 16 images.
  std::function<nx_graphics::TImageList*()> CreateImageList;
};

// Registers the published classes of the table's classes: the style engine's object kinds
// (registered when the engine starts) and every class its units register when the first of
// their objects is made (one object of each class is made and freed). Call it once before
// the registry is read.
void RegisterWorldClasses();

// Every class of the table, in a fixed order.
const std::vector<TWorldClass>& WorldClasses();
// The entry of the class name; nil when the table has none.
const TWorldClass* FindWorldClass(StringView AName);

// Published classes the table holds no factory for, each for its reason: the bases that
// are published only so that their descendants inherit their properties, and the
// published classes that are no components (a style object's font and picture link, the
// repository's descriptors).
const std::vector<const char16_t*>& PublishedBaseClasses();
const std::vector<const char16_t*>& PublishedNonComponentClasses();

// A data set of the world: ID (integer), NAME (text of 20), AMOUNT (float), DAY (date), FLAG
// (Boolean) and NOTE (memo), with ARows rows, open and on its first row. ADataSet is a
// memory table of the table's classes.
void FillWorldDataSet(TComponent& ADataSet, int ARows);
// The field names of such a data set.
const std::vector<const char16_t*>& WorldFieldNames();

}  // namespace widget_world
