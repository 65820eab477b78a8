#pragma once
// The GL calls that draw one frame, written down as data first and made later in one go. Two lists
// that are equal word for word make the same calls with the same values, in the same order, so they
// draw the same picture: the window shows the picture it kept instead of drawing an equal list again.
//
// That holds only if everything a list uses that is not written in it is named with its content:
// a buffer or texture filled outside a list (scenery cells, downloaded pictures, the map's town)
// takes a NewRevision() at each fill, and the list names it with that revision where it binds it.
// Shapes built once at start-up keep revision 0. Each run starts from the same GL state (see Run), so
// nothing an earlier frame left behind reaches the picture either.
//
// Main thread, with the context current.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bd {

class DrawList {
public:
    // A number never handed out before in this process: a resource's content after a fill.
    static uint64_t NewRevision();

    void Reset();
    bool operator==(const DrawList& o) const { return words_ == o.words_; }
    int DrawCalls() const { return drawCalls_; }
    // Whether it writes into a texture: its picture then depends on the texture's state before it
    // ran too, so it is not one to keep and show again.
    bool FillsTextures() const { return fills_; }
    size_t Size() const { return words_.size(); }   // in 32-bit words

    // The GL calls of the same names; enums and masks are GL's. Viewport and scissor rects are in
    // pixels from the bottom-left corner.
    void Viewport(int x, int y, int width, int height);
    void Scissor(int x, int y, int width, int height);
    void ClearColor(float r, float g, float b, float a);
    void Clear(unsigned mask);
    void Enable(unsigned cap);
    void Disable(unsigned cap);
    void BlendFunc(unsigned src, unsigned dst);
    void BlendFuncSeparate(unsigned srcRgb, unsigned dstRgb, unsigned srcAlpha, unsigned dstAlpha);
    void DepthFunc(unsigned func);
    void DepthMask(bool write);
    void ColorMask(bool r, bool g, bool b, bool a);
    void CullFace(unsigned face);
    void FrontFace(unsigned winding);
    void PolygonOffset(float factor, float units);
    void UseProgram(unsigned program);
    void Uniform1i(int location, int v);
    void Uniform1f(int location, float v);
    void Uniform2f(int location, float a, float b);
    void Uniform3f(int location, float a, float b, float c);
    void Uniform1fv(int location, int count, const float* v);
    void Uniform3fv(int location, int count, const float* v);
    void UniformMatrix3fv(int location, const float* m);   // one matrix, column-major
    void UniformMatrix4fv(int location, const float* m);
    void BindVertexArray(unsigned vao, uint64_t revision = 0);
    // GL_TEXTURE_2D on texture unit 0.
    void BindTexture(unsigned texture, uint64_t revision);
    // The bytes are copied into the list; they fill `buffer` (GL_ARRAY_BUFFER, stream use), which
    // stays bound.
    void ArrayData(unsigned buffer, const void* data, size_t bytes);
    // Attribute `index` of the bound vertex array: `size` floats every `stride` bytes from `offset`
    // bytes into `buffer`.
    void AttribPointer(unsigned buffer, unsigned index, int size, int stride, size_t offset);
    // RGBA bytes, rows packed, into a part of a 2D texture (which is left bound).
    void TexSubImage(unsigned texture, int x, int y, int width, int height, const void* rgba);
    void DrawArrays(unsigned mode, int first, int count);
    void DrawArraysInstanced(unsigned mode, int first, int count, int instances);
    void DrawElements(unsigned mode, int count, unsigned type, size_t offset);
    void DrawElementsInstanced(unsigned mode, int count, unsigned type, size_t offset, int instances);

    // Makes the calls, after setting the state lists may change to GL's defaults (a list sets its
    // own viewport). `flipHeight` > 0: the target is that many pixels high and drawn upside down
    // (clip origin at the top, set by the caller), so viewport and scissor rects are turned over.
    void Run(int flipHeight = 0) const;

private:
    void Op(uint32_t op, std::initializer_list<uint32_t> args);
    void Bytes(const void* data, size_t bytes);

    std::vector<uint32_t> words_;
    int drawCalls_ = 0;
    bool fills_ = false;
};

}  // namespace bd
