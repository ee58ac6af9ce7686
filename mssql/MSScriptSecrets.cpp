/*
 * Turns role names into script parameter names, swaps those parameters for password literals just
 * before a script runs, and masks the same passwords in text shown afterwards. The encoder and
 * decoder mirror each other, so the prompt can name the role from the parameter alone. The secrets
 * list filled while resolving is what the masking step needs later.
 */
#include "MSScriptSecrets.h"

#include "Exception.h"
#include "MSSQLMeta.h"
#include "TextUtils.h"

namespace {

const std::string kPrefix = "$(AppRolePassword_";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The role name back from the parameter's name part; empty when it is not one of ours.
bool DecodeRoleName(const std::string& encoded, std::string& name) {
  // Accepts letters, digits and "_" followed by two hex digits: "my_20app" gives "my app", since 2
  // * 16 + 0 is a blank.
  name.clear();
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (c == '_' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 && HexValue(encoded[i + 2]) >= 0) {
      name += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return !name.empty();
}

}  // namespace

std::string AppRolePasswordParameter(const std::string& roleName) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string s = kPrefix;
  for (unsigned char c : roleName) {
    if (std::isalnum(c)) {
      s += static_cast<char>(c);
    } else {
      s += '_';
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
  }
  return s + ")";
}

std::string ResolveScriptSecrets(const std::string& script, const TMSSecretEvent& ask,
                                 std::vector<std::string>& secrets) {
  secrets.clear();
  std::string out;
  size_t from = 0;
  for (size_t p = script.find(kPrefix); p != std::string::npos; p = script.find(kPrefix, from)) {
    const size_t close = script.find(')', p);
    std::string role;
    if (close == std::string::npos ||
        !DecodeRoleName(script.substr(p + kPrefix.size(), close - p - kPrefix.size()), role)) {
      // Not a parameter of ours: the prefix is copied as it stands and the search goes on behind
      // it, so the loop always advances.
      out += script.substr(from, p + kPrefix.size() - from);
      from = p + kPrefix.size();
      continue;
    }
    const std::string parameter = script.substr(p + 2, close - p - 2);
    std::string value;
    if (!ask || !ask(parameter, "Password of application role '" + role + "'", value))
      throw Exception("The script needs the password of application role '" + role + "' (script parameter " +
                      parameter + ") and none was given; nothing was run.");
    secrets.push_back(value);
    // Only the source script is searched, so a password that itself looks like a parameter is not
    // expanded.
    out += script.substr(from, p - from) + NQuoted(value);
    from = close + 1;
  }
  return out + script.substr(from);
}

std::string MaskScriptSecrets(const std::string& text, const std::vector<std::string>& secrets) {
  std::string s = text;
  for (const std::string& secret : secrets) {
    // An empty secret would otherwise turn each empty literal into stars.
    if (secret.empty()) continue;
    s = StringReplace(s, NQuoted(secret), "N'***'");
    // The value itself too, as a server message may quote it in its own way.
    if (secret.size() >= 4) {
      s = StringReplace(s, EscapeSQLQuotes(secret), "***");
      s = StringReplace(s, secret, "***");
    }
  }
  return s;
}
