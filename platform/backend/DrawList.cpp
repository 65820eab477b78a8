#include "platform/backend/DrawList.h"

#include <epoxy/gl.h>

#include <atomic>
#include <cstring>

namespace bd {

namespace {

enum Op : uint32_t {
    kViewport = 1, kScissor, kClearColor, kClear, kEnable, kDisable, kBlendFunc, kBlendFuncSeparate, kDepthFunc,
    kDepthMask, kColorMask, kCullFace, kFrontFace, kPolygonOffset, kUseProgram, kUniform1i, kUniform1f, kUniform2f,
    kUniform3f, kUniform1fv, kUniform3fv, kUniformMatrix3fv, kUniformMatrix4fv, kBindVertexArray, kBindTexture,
    kArrayData, kAttribPointer, kTexSubImage, kDrawArrays, kDrawArraysInstanced, kDrawElements, kDrawElementsInstanced,
};

uint32_t F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float ToF(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
uint32_t I(int i) { return static_cast<uint32_t>(i); }
int ToI(uint32_t u) { return static_cast<int>(u); }
uint32_t Lo(uint64_t v) { return static_cast<uint32_t>(v); }
uint32_t Hi(uint64_t v) { return static_cast<uint32_t>(v >> 32); }

}  // namespace

uint64_t DrawList::NewRevision() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

void DrawList::Reset() {
    words_.clear();
    drawCalls_ = 0;
    fills_ = false;
}

void DrawList::Op(uint32_t op, std::initializer_list<uint32_t> args) {
    words_.push_back(op);
    words_.insert(words_.end(), args);
}

// A length in bytes, then the bytes padded to whole words (the padding is zero, so equal data
// gives equal words).
void DrawList::Bytes(const void* data, size_t bytes) {
    words_.push_back(static_cast<uint32_t>(bytes));
    size_t at = words_.size();
    words_.resize(at + (bytes + 3) / 4, 0);
    if (bytes) std::memcpy(&words_[at], data, bytes);
}

void DrawList::Viewport(int x, int y, int width, int height) { Op(kViewport, {I(x), I(y), I(width), I(height)}); }
void DrawList::Scissor(int x, int y, int width, int height) { Op(kScissor, {I(x), I(y), I(width), I(height)}); }
void DrawList::ClearColor(float r, float g, float b, float a) { Op(kClearColor, {F(r), F(g), F(b), F(a)}); }
void DrawList::Clear(unsigned mask) { Op(kClear, {mask}); }
void DrawList::Enable(unsigned cap) { Op(kEnable, {cap}); }
void DrawList::Disable(unsigned cap) { Op(kDisable, {cap}); }
void DrawList::BlendFunc(unsigned src, unsigned dst) { Op(kBlendFunc, {src, dst}); }
void DrawList::BlendFuncSeparate(unsigned srcRgb, unsigned dstRgb, unsigned srcAlpha, unsigned dstAlpha) {
    Op(kBlendFuncSeparate, {srcRgb, dstRgb, srcAlpha, dstAlpha});
}
void DrawList::DepthFunc(unsigned func) { Op(kDepthFunc, {func}); }
void DrawList::DepthMask(bool write) { Op(kDepthMask, {write}); }
void DrawList::ColorMask(bool r, bool g, bool b, bool a) { Op(kColorMask, {r, g, b, a}); }
void DrawList::CullFace(unsigned face) { Op(kCullFace, {face}); }
void DrawList::FrontFace(unsigned winding) { Op(kFrontFace, {winding}); }
void DrawList::PolygonOffset(float factor, float units) { Op(kPolygonOffset, {F(factor), F(units)}); }
void DrawList::UseProgram(unsigned program) { Op(kUseProgram, {program}); }
void DrawList::Uniform1i(int location, int v) { Op(kUniform1i, {I(location), I(v)}); }
void DrawList::Uniform1f(int location, float v) { Op(kUniform1f, {I(location), F(v)}); }
void DrawList::Uniform2f(int location, float a, float b) { Op(kUniform2f, {I(location), F(a), F(b)}); }
void DrawList::Uniform3f(int location, float a, float b, float c) { Op(kUniform3f, {I(location), F(a), F(b), F(c)}); }
void DrawList::Uniform1fv(int location, int count, const float* v) {
    Op(kUniform1fv, {I(location), I(count)});
    Bytes(v, static_cast<size_t>(count) * sizeof(float));
}
void DrawList::Uniform3fv(int location, int count, const float* v) {
    Op(kUniform3fv, {I(location), I(count)});
    Bytes(v, static_cast<size_t>(count) * 3 * sizeof(float));
}
void DrawList::UniformMatrix3fv(int location, const float* m) {
    Op(kUniformMatrix3fv, {I(location)});
    Bytes(m, 9 * sizeof(float));
}
void DrawList::UniformMatrix4fv(int location, const float* m) {
    Op(kUniformMatrix4fv, {I(location)});
    Bytes(m, 16 * sizeof(float));
}
void DrawList::BindVertexArray(unsigned vao, uint64_t revision) { Op(kBindVertexArray, {vao, Lo(revision), Hi(revision)}); }
void DrawList::BindTexture(unsigned texture, uint64_t revision) { Op(kBindTexture, {texture, Lo(revision), Hi(revision)}); }
void DrawList::ArrayData(unsigned buffer, const void* data, size_t bytes) {
    Op(kArrayData, {buffer});
    Bytes(data, bytes);
}
void DrawList::AttribPointer(unsigned buffer, unsigned index, int size, int stride, size_t offset) {
    Op(kAttribPointer, {buffer, index, I(size), I(stride), static_cast<uint32_t>(offset)});
}
void DrawList::TexSubImage(unsigned texture, int x, int y, int width, int height, const void* rgba) {
    Op(kTexSubImage, {texture, I(x), I(y), I(width), I(height)});
    fills_ = true;
    Bytes(rgba, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}
void DrawList::DrawArrays(unsigned mode, int first, int count) {
    Op(kDrawArrays, {mode, I(first), I(count)});
    ++drawCalls_;
}
void DrawList::DrawArraysInstanced(unsigned mode, int first, int count, int instances) {
    Op(kDrawArraysInstanced, {mode, I(first), I(count), I(instances)});
    ++drawCalls_;
}
void DrawList::DrawElements(unsigned mode, int count, unsigned type, size_t offset) {
    Op(kDrawElements, {mode, I(count), type, static_cast<uint32_t>(offset)});
    ++drawCalls_;
}
void DrawList::DrawElementsInstanced(unsigned mode, int count, unsigned type, size_t offset, int instances) {
    Op(kDrawElementsInstanced, {mode, I(count), type, static_cast<uint32_t>(offset), I(instances)});
    ++drawCalls_;
}

void DrawList::Run(int flipHeight) const {
    // Every state a list can change, at GL's defaults.
    for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL}) glDisable(cap);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonOffset(0, 0);
    glClearColor(0, 0, 0, 0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    auto flipY = [&](int y, int h) { return flipHeight > 0 ? flipHeight - y - h : y; };
    const uint32_t* w = words_.data();
    const uint32_t* end = w + words_.size();
    // The bytes written by Bytes() at `w`, stepping past them.
    auto bytes = [&]() {
        uint32_t n = *w++;
        const void* data = w;
        w += (n + 3) / 4;
        return std::pair<const void*, uint32_t>{data, n};
    };
    while (w < end) {
        uint32_t op = *w++;
        switch (op) {
            case kViewport: glViewport(ToI(w[0]), flipY(ToI(w[1]), ToI(w[3])), ToI(w[2]), ToI(w[3])), w += 4; break;
            case kScissor: glScissor(ToI(w[0]), flipY(ToI(w[1]), ToI(w[3])), ToI(w[2]), ToI(w[3])), w += 4; break;
            case kClearColor: glClearColor(ToF(w[0]), ToF(w[1]), ToF(w[2]), ToF(w[3])), w += 4; break;
            case kClear: glClear(w[0]), w += 1; break;
            case kEnable: glEnable(w[0]), w += 1; break;
            case kDisable: glDisable(w[0]), w += 1; break;
            case kBlendFunc: glBlendFunc(w[0], w[1]), w += 2; break;
            case kBlendFuncSeparate: glBlendFuncSeparate(w[0], w[1], w[2], w[3]), w += 4; break;
            case kDepthFunc: glDepthFunc(w[0]), w += 1; break;
            case kDepthMask: glDepthMask(w[0] ? GL_TRUE : GL_FALSE), w += 1; break;
            case kColorMask: glColorMask(w[0] ? GL_TRUE : GL_FALSE, w[1] ? GL_TRUE : GL_FALSE, w[2] ? GL_TRUE : GL_FALSE, w[3] ? GL_TRUE : GL_FALSE), w += 4; break;
            case kCullFace: glCullFace(w[0]), w += 1; break;
            case kFrontFace: glFrontFace(w[0]), w += 1; break;
            case kPolygonOffset: glPolygonOffset(ToF(w[0]), ToF(w[1])), w += 2; break;
            case kUseProgram: glUseProgram(w[0]), w += 1; break;
            case kUniform1i: glUniform1i(ToI(w[0]), ToI(w[1])), w += 2; break;
            case kUniform1f: glUniform1f(ToI(w[0]), ToF(w[1])), w += 2; break;
            case kUniform2f: glUniform2f(ToI(w[0]), ToF(w[1]), ToF(w[2])), w += 3; break;
            case kUniform3f: glUniform3f(ToI(w[0]), ToF(w[1]), ToF(w[2]), ToF(w[3])), w += 4; break;
            case kUniform1fv:
            case kUniform3fv: {
                int location = ToI(w[0]), count = ToI(w[1]);
                w += 2;
                auto [data, n] = bytes();
                if (op == kUniform1fv) glUniform1fv(location, count, static_cast<const float*>(data));
                else glUniform3fv(location, count, static_cast<const float*>(data));
                break;
            }
            case kUniformMatrix3fv:
            case kUniformMatrix4fv: {
                int location = ToI(*w++);
                auto [data, n] = bytes();
                if (op == kUniformMatrix3fv) glUniformMatrix3fv(location, 1, GL_FALSE, static_cast<const float*>(data));
                else glUniformMatrix4fv(location, 1, GL_FALSE, static_cast<const float*>(data));
                break;
            }
            case kBindVertexArray: glBindVertexArray(w[0]), w += 3; break;
            case kBindTexture: glBindTexture(GL_TEXTURE_2D, w[0]), w += 3; break;
            case kArrayData: {
                glBindBuffer(GL_ARRAY_BUFFER, *w++);
                auto [data, n] = bytes();
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n), data, GL_STREAM_DRAW);
                break;
            }
            case kAttribPointer:
                glBindBuffer(GL_ARRAY_BUFFER, w[0]);
                glVertexAttribPointer(w[1], ToI(w[2]), GL_FLOAT, GL_FALSE, ToI(w[3]), reinterpret_cast<const void*>(static_cast<uintptr_t>(w[4])));
                w += 5;
                break;
            case kTexSubImage: {
                GLuint texture = w[0];
                int x = ToI(w[1]), y = ToI(w[2]), width = ToI(w[3]), height = ToI(w[4]);
                w += 5;
                auto [data, n] = bytes();
                glBindTexture(GL_TEXTURE_2D, texture);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
                break;
            }
            case kDrawArrays: glDrawArrays(w[0], ToI(w[1]), ToI(w[2])), w += 3; break;
            case kDrawArraysInstanced: glDrawArraysInstanced(w[0], ToI(w[1]), ToI(w[2]), ToI(w[3])), w += 4; break;
            case kDrawElements:
                glDrawElements(w[0], ToI(w[1]), w[2], reinterpret_cast<const void*>(static_cast<uintptr_t>(w[3])));
                w += 4;
                break;
            case kDrawElementsInstanced:
                glDrawElementsInstanced(w[0], ToI(w[1]), w[2], reinterpret_cast<const void*>(static_cast<uintptr_t>(w[3])), ToI(w[4]));
                w += 5;
                break;
            default: return;   // not written by this class: nothing after it can be read
        }
    }
    glBindVertexArray(0);
}

}  // namespace bd
