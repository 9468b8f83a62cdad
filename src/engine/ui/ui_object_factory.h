// Which class a layout record becomes. Text and list objects are built by
// their own modules, which install their makers here; until then those
// records load as plain objects of the right kind and record size.
#pragma once

#include "engine/ui/ui_layout_format.h"
#include "engine/ui/ui_object.h"

namespace ov::ui {

using UIObjectMaker = UIBaseObject* (*)();

void SetUITextObjectMaker(UIObjectMaker maker);
void SetUIListObjectMaker(UIObjectMaker maker);

// Name prefix tests of the factory (case-sensitive).
bool IsUIListName(const std::string& name);
bool IsUIRollName(const std::string& name);

// A new, unloaded object for the record.
UIBaseObject* CreateUIObject(const UILayoutRecord& rec);

}  // namespace ov::ui
