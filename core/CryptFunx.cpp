/*
 * Hashes a stream in 64 KB blocks through an OpenSSL digest context and returns the result as
 * hexadecimal text.
 */
#include "CryptFunx.h"

#include <openssl/evp.h>

#include <memory>

#include "Exception.h"
#include "Stream.h"

std::string GetStreamMD5(TStream& stream) {
  // The unique_ptr frees the context on every way out, including the throws below and an exception
  // from Read.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
    throw Exception("Cannot compute the MD5 digest: the digest could not be initialised");
  char buf[64 * 1024];
  for (;;) {
    int64_t got = stream.Read(buf, sizeof buf);
    if (got <= 0) break;
    if (EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(got)) != 1)
      throw Exception("Cannot compute the MD5 digest: the digest update failed");
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
    throw Exception("Cannot compute the MD5 digest: the digest could not be finished");
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // The high half of the byte goes first, so 0x3F is written as 3 and then F.
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}
