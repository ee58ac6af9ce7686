#pragma once
// Builders of the published-property tables of the table objects: each row reads through
// the class's getter and writes through its setter, so that a value set by name records
// its change as the setter does.
#include <string>
#include <vector>

#include "Persistent.h"

namespace msprops {

template <class C, class G, class S>
TPropInfo Str(const char* name, G get, S set) {
  return Prop::String<C>(
      name, [get](const C& o) { return std::string((o.*get)()); }, [set](C& o, const std::string& v) { (o.*set)(v); });
}

template <class C, class G, class S>
TPropInfo Bool(const char* name, G get, S set) {
  return Prop::Boolean<C>(
      name, [get](const C& o) { return bool((o.*get)()); }, [set](C& o, bool v) { (o.*set)(v); });
}

template <class V, class C, class G, class S>
TPropInfo Int(const char* name, G get, S set) {
  return Prop::Integer<C>(
      name, [get](const C& o) { return int32_t((o.*get)()); }, [set](C& o, int32_t v) { (o.*set)(static_cast<V>(v)); });
}

template <class V, class C, class G, class S>
TPropInfo Enum(const char* name, std::vector<std::string> members, G get, S set) {
  return Prop::Enum<C>(
      name, std::move(members), [get](const C& o) { return int64_t((o.*get)()); },
      [set](C& o, int64_t v) { (o.*set)(static_cast<V>(v)); });
}

template <class V, class C, class G, class S>
TPropInfo Set(const char* name, std::vector<std::string> members, G get, S set) {
  return Prop::SetOf<C>(
      name, std::move(members), [get](const C& o) { return uint32_t((o.*get)()); },
      [set](C& o, uint32_t v) { (o.*set)(static_cast<V>(v)); });
}

// The comment of an item, as every published object has it.
template <class C>
TPropInfo Comment() {
  return Prop::String<C>(
      "Comment", [](const C& o) { return o.GetComment(); }, [](C& o, const std::string& v) { o.SetComment(v); });
}

// The name, where a class publishes it.
template <class C>
TPropInfo Name() {
  return Prop::String<C>(
      "Name", [](const C& o) { return o.GetName(); }, [](C& o, const std::string& v) { o.SetName(v); });
}

}  // namespace msprops
