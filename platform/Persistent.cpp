/*
 * Gathers and searches the published properties along a chain of class tables, and copies them
 * between two objects. Assign walks the target's table and finds the source's row by name,
 * ignoring case. A row the source lacks, or has in another kind, is skipped.
 */
#include "Persistent.h"

#include "Exception.h"
#include "TextUtils.h"

std::vector<const TPropInfo*> TPropTable::All() const {
  std::vector<const TPropInfo*> out;
  if (FBase) out = FBase->All();
  for (const auto& p : FProps) out.push_back(&p);
  return out;
}

const TPropInfo* TPropTable::Find(const std::string& name) const {
  // Own rows are searched before the base's, so a redeclared name hides the inherited one.
  for (const auto& p : FProps)
    if (SameText(p.Name, name)) return &p;
  return FBase ? FBase->Find(name) : nullptr;
}

void TPersistent::Assign(const TPersistent& source) {
  const TPropTable* mine = Published();
  const TPropTable* theirs = source.Published();
  if (!mine || !theirs) {
    if (&source == this) return;
    throw Exception("Cannot assign a " + source.ClassName() + " to a " + ClassName());
  }
  auto& src = const_cast<TPersistent&>(source);
  for (const TPropInfo* p : mine->All()) {
    const TPropInfo* q = theirs->Find(p->Name);
    if (!q || q->Kind != p->Kind) continue;
    switch (p->Kind) {
      case TPropKind::Float:
        p->SetFloat(*this, q->GetFloat(source));
        break;
      case TPropKind::String:
      case TPropKind::WString:
      case TPropKind::Method:
        p->SetStr(*this, q->GetStr(source));
        break;
      case TPropKind::Class: {
        TPersistent* d = p->GetObj(*this);
        TPersistent* s = q->GetObj(src);
        // The target keeps its own object and takes over the contents; an object shared by both
        // sides is left alone.
        if (d && s && d != s) d->Assign(*s);
        break;
      }
      case TPropKind::Variant:
        p->SetVar(*this, q->GetVar(source));
        break;
      default:
        if (p->SetOrd) p->SetOrd(*this, q->GetOrd(source));
        break;
    }
  }
}
