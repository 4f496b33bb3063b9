// A tiny JSON writer for the trace and the scene dump (one object per line).
#pragma once
#include <string>

namespace eng {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray(const char* key = nullptr);
    void endArray();
    void key(const char* k);
    void value(const std::string& s);
    void value(const char* s) { value(std::string(s)); }
    void value(double d);
    void value(int i);
    void value(bool b);
    template <class T>
    void field(const char* k, const T& v) {
        key(k);
        value(v);
    }
    void pair(const char* k, double a, double b);
    const std::string& str() const { return out_; }
    /// Escapes a UTF-8 string as a JSON string literal (with quotes).
    static std::string quote(const std::string& s);

private:
    void comma();
    std::string out_;
    bool needComma_ = false;
};

}  // namespace eng
