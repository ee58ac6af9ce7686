#pragma once
// Published properties without RTTI: every persistent class lists its published
// properties in declaration order in a TPropTable chained to its base class's table.
// The storage (XML, registry) walks these tables; element order follows them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Variant.h"

class TPersistent;

enum class TPropKind { Integer, Char, Enumeration, Float, String, Set, Class, WChar, WString, Int64, Method, Variant };

// One published property. Ordinal kinds (integer, char, enumeration, set bit mask, Int64)
// go through GetOrd/SetOrd; Members names the enumeration's or the set base type's members
// in ordinal order (Booleans: "False", "True").
struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  std::vector<std::string> Members;
  std::function<int64_t(const TPersistent&)> GetOrd;
  std::function<void(TPersistent&, int64_t)> SetOrd;
  std::function<double(const TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<std::string(const TPersistent&)> GetStr;
  std::function<void(TPersistent&, const std::string&)> SetStr;
  std::function<TPersistent*(TPersistent&)> GetObj;
  std::function<Variant(const TPersistent&)> GetVar;
  std::function<void(TPersistent&, const Variant&)> SetVar;
};

// The published properties of one class, after those of its base (Base may be null).
class TPropTable {
 public:
  TPropTable(const TPropTable* base, std::vector<TPropInfo> props) : FBase(base), FProps(std::move(props)) {}
  // All properties, base classes first, in declaration order.
  std::vector<const TPropInfo*> All() const;
  // Case-insensitive lookup; null when absent.
  const TPropInfo* Find(const std::string& name) const;

 private:
  const TPropTable* FBase;
  std::vector<TPropInfo> FProps;
};

// Base of every object that is stored through its published properties.
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  // The class's published properties; null for a class that publishes none.
  virtual const TPropTable* Published() const { return nullptr; }
  virtual std::string ClassName() const { return "TPersistent"; }
  // Copies every published property (class properties are assigned recursively).
  // Descendants with more state override and call the inherited Assign.
  virtual void Assign(const TPersistent& source);
};

// Builders for property table rows. T is the owning class.
namespace Prop {

inline TPropInfo Make(std::string name, TPropKind kind, std::vector<std::string> members = {}) {
  TPropInfo p;
  p.Name = std::move(name);
  p.Kind = kind;
  p.Members = std::move(members);
  return p;
}

template <class T, class Get, class Set>
TPropInfo Integer(std::string name, Get get, Set set) {
  TPropInfo p = Make(std::move(name), TPropKind::Integer);
  p.GetOrd = [get](const TPersistent& o) { return int64_t(get(static_cast<const T&>(o))); };
  p.SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), static_cast<int32_t>(v)); };
  return p;
}
template <class T, class F>
TPropInfo Integer(std::string name, F T::*field) {
  return Integer<T>(
      std::move(name), [field](const T& o) { return o.*field; },
      [field](T& o, int32_t v) { o.*field = static_cast<F>(v); });
}

template <class T, class Get, class Set>
TPropInfo Int64(std::string name, Get get, Set set) {
  TPropInfo p = Make(std::move(name), TPropKind::Int64);
  p.GetOrd = [get](const TPersistent& o) { return int64_t(get(static_cast<const T&>(o))); };
  p.SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), v); };
  return p;
}
template <class T, class F>
TPropInfo Int64(std::string name, F T::*field) {
  return Int64<T>(
      std::move(name), [field](const T& o) { return o.*field; },
      [field](T& o, int64_t v) { o.*field = static_cast<F>(v); });
}

template <class T, class Get, class Set>
TPropInfo Boolean(std::string name, Get get, Set set) {
  TPropInfo p = Make(std::move(name), TPropKind::Enumeration, {"False", "True"});
  p.GetOrd = [get](const TPersistent& o) { return int64_t(get(static_cast<const T&>(o)) ? 1 : 0); };
  p.SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), v != 0); };
  return p;
}
template <class T>
TPropInfo Boolean(std::string name, bool T::*field) {
  return Boolean<T>(
      std::move(name), [field](const T& o) { return o.*field; }, [field](T& o, bool v) { o.*field = v; });
}

// Enumeration: E is an enum whose ordinals index members.
template <class T, class Get, class Set>
TPropInfo Enum(std::string name, std::vector<std::string> members, Get get, Set set) {
  TPropInfo p = Make(std::move(name), TPropKind::Enumeration, std::move(members));
  p.GetOrd = [get](const TPersistent& o) { return int64_t(get(static_cast<const T&>(o))); };
  p.SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), v); };
  return p;
}
template <class T, class E>
TPropInfo Enum(std::string name, std::vector<std::string> members, E T::*field) {
  return Enum<T>(
      std::move(name), std::move(members), [field](const T& o) { return int64_t(o.*field); },
      [field](T& o, int64_t v) { o.*field = static_cast<E>(v); });
}

// Set: a bit mask, bit k for the member of ordinal k.
template <class T, class Get, class Set>
TPropInfo SetOf(std::string name, std::vector<std::string> members, Get get, Set set) {
  TPropInfo p = Make(std::move(name), TPropKind::Set, std::move(members));
  p.GetOrd = [get](const TPersistent& o) { return int64_t(get(static_cast<const T&>(o))); };
  p.SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), static_cast<uint32_t>(v)); };
  return p;
}
template <class T, class F>
TPropInfo SetOf(std::string name, std::vector<std::string> members, F T::*field) {
  return SetOf<T>(
      std::move(name), std::move(members), [field](const T& o) { return uint32_t(o.*field); },
      [field](T& o, uint32_t v) { o.*field = static_cast<F>(v); });
}

template <class T, class Get, class Set>
TPropInfo Float(std::string name, Get get, Set set) {
  TPropInfo p = Make(std::move(name), TPropKind::Float);
  p.GetFloat = [get](const TPersistent& o) { return double(get(static_cast<const T&>(o))); };
  p.SetFloat = [set](TPersistent& o, double v) { set(static_cast<T&>(o), v); };
  return p;
}
template <class T>
TPropInfo Float(std::string name, double T::*field) {
  return Float<T>(
      std::move(name), [field](const T& o) { return o.*field; }, [field](T& o, double v) { o.*field = v; });
}

template <class T, class Get, class Set>
TPropInfo String(std::string name, Get get, Set set, TPropKind kind = TPropKind::String) {
  TPropInfo p = Make(std::move(name), kind);
  p.GetStr = [get](const TPersistent& o) { return std::string(get(static_cast<const T&>(o))); };
  p.SetStr = [set](TPersistent& o, const std::string& v) { set(static_cast<T&>(o), v); };
  return p;
}
template <class T>
TPropInfo String(std::string name, std::string T::*field, TPropKind kind = TPropKind::String) {
  return String<T>(
      std::move(name), [field](const T& o) { return o.*field; }, [field](T& o, const std::string& v) { o.*field = v; },
      kind);
}

// Class property: the object is owned by T and filled in place when loading.
template <class T, class Get>
TPropInfo Object(std::string name, Get get) {
  TPropInfo p = Make(std::move(name), TPropKind::Class);
  p.GetObj = [get](TPersistent& o) -> TPersistent* { return get(static_cast<T&>(o)); };
  return p;
}
template <class T, class O>
TPropInfo Object(std::string name, O T::*field) {
  return Object<T>(std::move(name), [field](T& o) -> TPersistent* {
    if constexpr (std::is_pointer_v<O>)
      return o.*field;
    else if constexpr (requires { (o.*field).get(); })
      return (o.*field).get();
    else
      return &(o.*field);
  });
}

template <class T, class Get, class Set>
TPropInfo VariantProp(std::string name, Get get, Set set) {
  TPropInfo p = Make(std::move(name), TPropKind::Variant);
  p.GetVar = [get](const TPersistent& o) { return Variant(get(static_cast<const T&>(o))); };
  p.SetVar = [set](TPersistent& o, const Variant& v) { set(static_cast<T&>(o), v); };
  return p;
}

}  // namespace Prop
