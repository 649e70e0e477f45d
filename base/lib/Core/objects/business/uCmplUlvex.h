// Finding the platform context or the object space of the form a component sits on:
// from an event the component offers, else by walking from the given components
// through their owners, data sources and parent components to the first object that
// offers INxContextualObject. The walk goes over the platform's component model
// (owner, data source, the parent of the component streaming, which a control answers
// with its parent control), so it needs no part of the widget layer. Also whether a
// control lies on a site form, and a user's sorting defaults of selection lists in the
// company properties.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "platform/classes/Classes.h"

#include <functional>
#include <vector>

// Called with Sender nil.
using TNxOnGetContextEvent = std::function<TIntfPtr<INxContext>(TObject* Sender)>;
using TNxOnGetObjectSpaceEvent = std::function<TIntfPtr<INxObjectSpace>(TObject* Sender)>;

class CFxCmplUlvex {
 public:
  CFxCmplUlvex() = delete;
  // The event's context when it gives one; else the context of the first component of
  // AComponents that has one (itself, its owner, a data source's data set, or so for
  // its parent, recursively).
  static TIntfPtr<INxContext> FindContext(const TNxOnGetContextEvent& AEvent,
                                          const std::vector<TComponent*>& AComponents);
  // The event's object space when it gives one; else the object space of the first
  // context found as above (nil when that context has none: the search ends there).
  static TIntfPtr<INxObjectSpace> FindObjectSpace(const TNxOnGetObjectSpaceEvent& AEvent,
                                                  const std::vector<TComponent*>& AComponents);
  // Whether an owner along the parent chain, from the control up to below the topmost
  // parent, is a site form.
  static bool IsControlOnSiteForm(TComponent* AControl);
  // The user's stored defaults (nothing stored: show the first display name, not
  // sorted). A nil object space leaves the variables as they are.
  static void LoadDefaultValueOfSorting(const TIntfPtr<INxObjectSpace>& AObjectSpace, bool& AShowFirstDisplayName,
                                        bool& ASorted);
  // Nothing for a nil object space or one without company properties.
  static void SaveDefaultValueOfSorting(const TIntfPtr<INxObjectSpace>& AObjectSpace, bool AShowFirstDisplayName,
                                        bool ASorted);
  // The context of one component (nil for nil).
  static TIntfPtr<INxContext> ContextOf(TComponent* AComponent);
};
