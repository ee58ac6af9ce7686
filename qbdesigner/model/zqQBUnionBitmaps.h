#pragma once
// The small pictures of the query builder that the visual control shows: one per set
// operator ("UNION", "UNION ALL", "EXCEPT", "EXCEPT ALL", "INTERSECT", "INTERSECT ALL",
// "MINUS"), 16 by 16 pixels, and the primary-key mark of the field lists, 10 by 10; all
// 16-colour BMP files kept as program resources of type "BITMAP" (registered on first
// use). The visual control decodes the bytes. Any thread after the first call.
#include <string>

// The bytes of the named bitmap resource (ZQQB_UNION, ZQQB_UNIONALL, ZQQB_EXCEPT,
// ZQQB_EXCEPTALL, ZQQB_INTERSECT, ZQQB_INTERSECTALL, ZQQBFIELDMARK_PRIMARYKEY, and the
// cardinality marks of link lines ZQQBLINKCARDINALITYONE and ZQQBLINKCARDINALITYMANY); null when
// there is none of that name.
const std::string* GetQBBitmap(const std::string& name);
// The bitmap of the set operator whose name equals the text in upper case; null for any
// other text. MINUS shows the picture of EXCEPT.
const std::string* GetUnionOperatorBitmap(const std::string& text);
// Registers the bitmaps as resources (done once by the two functions above).
void RegisterQBBitmapResources();
