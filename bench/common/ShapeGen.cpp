/*
 * Streams benchmark XML to disk through stdio piece by piece, so memory use does not grow with the
 * size asked for. Each writer opens its file, puts down the shared declaration and root start tag,
 * adds its own body and hands the file to Finish, which closes the root and decides the result.
 */
#include "common/ShapeGen.h"

#include <cstdio>
#include <memory>

namespace kaqvbench {

namespace {

struct CFileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using FilePtr = std::unique_ptr<std::FILE, CFileCloser>;

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";
constexpr const char* kRootOpen = "<node class=\"QV_3_0\" index=\"0\" format=\"1\">\n";

// Takes ownership of the file. The stream's error flag is sticky, so one ferror here also catches
// earlier writes whose results were not checked.
bool Finish(FilePtr pFile)
{
    const bool bOk = std::fputs("</node>\n", pFile.get()) >= 0 && std::ferror(pFile.get()) == 0;
    // release() keeps the deleter from closing the file a second time; fclose comes first so that
    // it runs even when bOk is false, and its own result covers the last flush.
    return std::fclose(pFile.release()) == 0 && bOk;
}

}  // namespace

bool WriteNodeHeavy(const std::string& strPath, std::size_t nBytes)
{
    FilePtr pFile(std::fopen(strPath.c_str(), "wb"));
    if (!pFile) return false;
    std::fputs(kDeclaration, pFile.get());
    std::fputs(kRootOpen, pFile.get());
    constexpr char kNode[] = "<node/>";
    // sizeof counts the terminating zero, hence 7 bytes a node: 20 MB (20,971,520) gives 2,995,931
    // nodes.
    for (std::size_t n = 0; n < nBytes / (sizeof kNode - 1); ++n) {
        std::fputs(kNode, pFile.get());
    }
    std::fputc('\n', pFile.get());
    return Finish(std::move(pFile));
}

bool WriteAttributeHeavy(const std::string& strPath, std::size_t nBytes)
{
    FilePtr pFile(std::fopen(strPath.c_str(), "wb"));
    if (!pFile) return false;
    std::fputs(kDeclaration, pFile.get());
    std::fputs(kRootOpen, pFile.get());
    std::size_t nWritten = 0;
    // Only the rows count towards nBytes, and the last one may run past it.
    for (std::size_t n = 0; nWritten < nBytes; ++n) {
        const int nLen =
            std::fprintf(pFile.get(), "\t<att name=\"key%zu\" value=\"%zu\"/>\n", n, n * 7919 % 100003);
        if (nLen < 0) return false;
        nWritten += static_cast<std::size_t>(nLen);
    }
    return Finish(std::move(pFile));
}

std::string WideItemName(std::size_t nItem) { return "item-" + std::to_string(nItem); }

bool WriteWideFolder(const std::string& strPath, std::size_t nItems)
{
    FilePtr pFile(std::fopen(strPath.c_str(), "wb"));
    if (!pFile) return false;
    std::fputs(kDeclaration, pFile.get());
    std::fputs(kRootOpen, pFile.get());
    std::fputs("\t<node class=\"QV_3_1\" name=\"data\" index=\"1\">\n", pFile.get());
    std::fprintf(pFile.get(), "\t\t<node class=\"QV_3_1_1\" name=\"%s\" index=\"1\">\n", WideFolderPath());
    for (std::size_t n = 0; n < nItems; ++n) {
        // Indexes start at 1, so item-0 gets index 1.
        std::fprintf(pFile.get(), "\t\t\t<node class=\"QV_3_1_4\" name=\"%s\" index=\"%zu\"/>\n",
                     WideItemName(n).c_str(), n + 1);
    }
    std::fputs("\t\t</node>\n\t</node>\n", pFile.get());
    return Finish(std::move(pFile));
}

}  // namespace kaqvbench
