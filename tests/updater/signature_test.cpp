/*
 * Checks verifySignature against signatures made on the spot by TestKey. One test accepts both
 * signature forms; the other walks a table in which each row spoils one thing, either the data,
 * the key or a part of the signature file, and expects the matching UpdateError message. Rows that
 * edit a part take it from signParts, change it and encode it again without signing anew.
 */
#include "host/plugins/updater/signature.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "host/plugins/updater/update_error.hpp"
#include "tests/updater/test_signer.hpp"

namespace velmora::updater {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::SignatureParts;
using testing::TestKey;

const Bytes kInstaller = bytesOf("#!/bin/sh\necho installing\n");

TEST(Signature, AcceptsThePrehashedAndTheLegacyForm) {
  const TestKey key;
  EXPECT_NO_THROW(verifySignature(kInstaller, key.sign(kInstaller, true), key.publicKey()));
  EXPECT_NO_THROW(verifySignature(kInstaller, key.sign(kInstaller, false), key.publicKey()));
}

// One row of the table below. The signature is a function of the key because the key pair does not
// exist until the test runs.
struct Refusal {
  const char* name;
  std::function<std::string(const TestKey& key)> signature;
  std::function<Bytes()> data;
  const char* message;
};

TEST(Signature, RefusesWhatTheKeyDidNotSign) {
  const auto tamperedByte = [] {
    Bytes data = kInstaller;
    // Index 10 is the "e" of "echo", just after the first newline; flipping its lowest bit makes
    // it "d" and keeps the length the same.
    data[10] ^= 0x01;
    return data;
  };
  const auto installer = [] { return kInstaller; };
  // TestKey(k.keyId()) keeps the id but generates a new pair, so the id matches and the signature
  // itself has to fail. TestKey() draws its own id and is refused for that instead.
  const std::vector<Refusal> cases{
      {"one byte changed, prehashed", [](const TestKey& k) { return k.sign(kInstaller, true); },
       tamperedByte, "The update's signature does not match the download."},
      {"one byte changed, legacy", [](const TestKey& k) { return k.sign(kInstaller, false); },
       tamperedByte, "The update's signature does not match the download."},
      {"another key under the same key id",
       [](const TestKey& k) { return TestKey(k.keyId()).sign(kInstaller); }, installer,
       "The update's signature does not match the download."},
      {"another key id", [](const TestKey&) { return TestKey().sign(kInstaller); }, installer,
       "The update was signed with a key this program does not trust."},
      {"a changed trusted comment",
       [](const TestKey& k) {
         auto parts = k.signParts(kInstaller);
         // The global signature was made over the old comment. The signature over the data still
         // holds, so the comment check is the one that must fail.
         parts.trustedComment = "timestamp:1700000000\tfile:other";
         return parts.encoded();
       },
       installer, "The update's trusted comment does not match its signature."},
      {"an unknown algorithm",
       [](const TestKey& k) {
         auto parts = k.signParts(kInstaller);
         // Neither signature covers the algorithm field, so both stay valid and the unknown name
         // alone must cause the refusal.
         parts.algorithm = "EX";
         return parts.encoded();
       },
       installer, "The update's signature uses an algorithm this program does not accept."},
      {"a legacy signature relabelled as prehashed",
       [](const TestKey& k) {
         auto parts = k.signParts(kInstaller, false);
         // The legacy signature covers the raw bytes, whereas "ED" stands for one over their
         // BLAKE2b-512 digest, so it cannot match under the new label.
         parts.algorithm = "ED";
         return parts.encoded();
       },
       installer, "The update's signature does not match the download."},
      {"not base64", [](const TestKey&) { return std::string("not*base64"); }, installer,
       "The update's signature cannot be read."},
      {"the key line cut short",
       [](const TestKey& k) {
         auto parts = k.signParts(kInstaller);
         parts.signature.pop_back();
         return parts.encoded();
       },
       installer, "The update's signature cannot be read."},
      {"no trusted comment",
       [](const TestKey&) { return util::base64Encode(bytesOf("untrusted comment: x\nRUQ=\n")); },
       installer, "The update's signature cannot be read."},
  };
  const TestKey key;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      verifySignature(c.data(), c.signature(key), key.publicKey());
      ADD_FAILURE() << "verified";
    } catch (const UpdateError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace velmora::updater
