#include "cli/message_texts.h"

#include "bench/io_mode.h"
#include "platform/ini_file.h"

namespace vqx::cli {
namespace {

std::string Text(const std::string& path, const char* key, const char* fallback) {
  std::string text = platform::ReadIniString(path, "Message", key, "");
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace

std::string EnglishLanguagePath(const std::string& exeDir) {
  return exeDir + "/VqxResource/language/English.lang";
}

MessageTexts LoadMessageTexts(const std::string& languagePath) {
  MessageTexts t;
  t.stopBenchmark = Text(languagePath, "STOP_BENCHMARK", "A benchmark is running.");
  t.diskCapacityError =
      Text(languagePath, "DISK_CAPACITY_ERROR", "Not enough free space for the test file.");
  t.diskCreateFileError =
      Text(languagePath, "DISK_CREATE_FILE_ERROR", "The test file could not be created.");
  t.diskWriteError = Text(languagePath, "DISK_WRITE_ERROR", "Writing the test file failed.");
  t.diskReadError = Text(languagePath, "DISK_READ_ERROR", "Reading the test file failed.");
  t.directIoError =
      Text(languagePath, bench::DIRECT_IO_ERROR_KEY, bench::DIRECT_IO_ERROR_FALLBACK);
  return t;
}

void ApplyMessageTexts(const MessageTexts& texts, bench::BenchmarkContext& context) {
  context.msgStopBenchmark.Set(texts.stopBenchmark);
  context.msgDiskCapacityError.Set(texts.diskCapacityError);
  context.msgDiskCreateFileError.Set(texts.diskCreateFileError);
  context.msgDiskWriteError.Set(texts.diskWriteError);
  context.msgDiskReadError.Set(texts.diskReadError);
  context.msgDirectIoError.Set(texts.directIoError);
}

}  // namespace vqx::cli
