// Reduces Java sources to their declarations: every method, constructor and initializer body
// goes (a method throws, a constructor keeps only its super(...) or this(...) call), field
// initializers other than literals give way to the type's default, @Override marks go, and
// imports that nothing left uses go. What is left compiles against the types the declarations
// name alone. The phone activity is checked against SDL's own Java activity this way: SDL's
// method bodies need all of android.jar, which this machine does not have.
//
//   java DeclarationsOnly.java IN_DIR OUT_DIR
// Every *.java of IN_DIR is written under the same name to OUT_DIR, and OUT_DIR/sources.txt
// lists what was written (for javac @OUT_DIR/sources.txt).
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

public class DeclarationsOnly {
    private static final Pattern TYPE_KEYWORD = Pattern.compile("(^|[^\\w.])(class|interface|enum|@interface)\\s");
    private static final Pattern LITERAL =
        Pattern.compile("\\s*(-?[0-9][0-9a-fA-FxXlL_.]*|\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)+'|true|false|null)\\s*");
    private static final Pattern PRIMITIVE = Pattern.compile("(byte|short|int|long|float|double|char|boolean)");
    private static final Pattern SUPER_CALL = Pattern.compile("\\A\\s*((super|this)\\s*\\([^;]*\\)\\s*;)");
    private static final Pattern IMPORT = Pattern.compile("(?m)^import\\s+(static\\s+)?([\\w.]+?)(\\.\\*)?\\s*;[ \\t]*\\n?");

    private final String src;
    private int pos = 0;
    private final StringBuilder out = new StringBuilder();

    private DeclarationsOnly(String src) { this.src = src; }

    /** The index just after a comment, string or char literal starting at i, or i if none starts there. */
    private int skipNonCode(int i) {
        if (src.startsWith("//", i)) {
            int end = src.indexOf('\n', i);
            return end < 0 ? src.length() : end;
        }
        if (src.startsWith("/*", i)) return src.indexOf("*/", i + 2) + 2;
        char c = src.charAt(i);
        if (c == '"' || c == '\'') {
            int j = i + 1;
            while (src.charAt(j) != c) j += src.charAt(j) == '\\' ? 2 : 1;
            return j + 1;
        }
        return i;
    }

    /** The index just after the bracket that closes the one at `open`. */
    private int matching(int open) {
        int depth = 0;
        for (int i = open; i < src.length();) {
            int next = skipNonCode(i);
            if (next != i) { i = next; continue; }
            char c = src.charAt(i);
            if (c == '{' || c == '(' || c == '[') depth++;
            if (c == '}' || c == ')' || c == ']') depth--;
            i++;
            if (depth == 0) return i;
        }
        throw new IllegalStateException("unbalanced brackets");
    }

    /** The code of a member so far without comments (a string or char literal stays). */
    private static String code(String member) {
        return member.replaceAll("(?s)/\\*.*?\\*/|//[^\\n]*", " ");
    }

    /** Copies a class body, from after its '{' to its '}' included. */
    private void classBody() {
        int memberStart = pos;
        int parens = 0;
        while (pos < src.length()) {
            int next = skipNonCode(pos);
            if (next != pos) { pos = next; continue; }
            char c = src.charAt(pos);
            if (c == '(') parens++;
            if (c == ')') parens--;
            if (parens > 0) { pos++; continue; }
            if (c == '}') {
                out.append(src, memberStart, pos + 1);
                pos++;
                return;
            }
            if (c == ';') {
                String member = code(src.substring(memberStart, pos));
                out.append(src, memberStart, pos);
                // A blank final field is set by the constructors that are gone: it gets its default.
                if (member.matches("(?s).*\\bfinal\\b.*") && !member.contains("("))
                    out.append(" = ").append(defaultValue(member));
                out.append(';');
                pos++;
                memberStart = pos;
                continue;
            }
            if (c == '=') {
                field(memberStart);
                memberStart = pos;
                continue;
            }
            if (c == '{') {
                String member = code(src.substring(memberStart, pos));
                if (TYPE_KEYWORD.matcher(" " + member).find()) {
                    out.append(src, memberStart, pos + 1);
                    pos++;
                    classBody();
                } else {
                    out.append(src, memberStart, pos);
                    body(member);
                }
                memberStart = pos;
                continue;
            }
            pos++;
        }
    }

    /** A field with an initializer: `pos` is at '='. A literal stays; anything else becomes the default. */
    private void field(int memberStart) {
        String head = src.substring(memberStart, pos);
        int end = pos;
        while (src.charAt(end) != ';') {
            int next = skipNonCode(end);
            if (next != end) { end = next; continue; }
            char c = src.charAt(end);
            end = (c == '{' || c == '(' || c == '[') ? matching(end) : end + 1;
        }
        String init = src.substring(pos + 1, end);
        out.append(head);
        if (LITERAL.matcher(init).matches()) {
            out.append('=').append(init);
        } else {
            out.append("= ").append(defaultValue(code(head)));
        }
        out.append(';');
        pos = end + 1;
    }

    /** The default value of the type of a field declared by `declaration` (without its initializer). */
    private static String defaultValue(String declaration) {
        String[] words = declaration.trim().split("\\s+");
        String type = words.length >= 2 ? words[words.length - 2] : "";
        if (!PRIMITIVE.matcher(type).matches()) return "null";
        return type.equals("boolean") ? "false" : "(" + type + ") 0";
    }

    /** A method, constructor or initializer body at `pos` ('{'): replaced by a stand-in body. */
    private void body(String member) {
        int end = matching(pos);
        String inside = src.substring(pos + 1, end - 1);
        String trimmed = member.trim();
        boolean initializer = trimmed.isEmpty() || trimmed.equals("static");
        Matcher superCall = SUPER_CALL.matcher(code(inside));
        if (initializer) {
            out.append("{ }");
        } else if (superCall.find()) {
            out.append("{ ").append(superCall.group(1)).append(" }");
        } else if (isConstructor(trimmed)) {
            out.append("{ }");
        } else {
            out.append("{ throw new UnsupportedOperationException(\"declarations only\"); }");
        }
        pos = end;
    }

    /** A member whose name before '(' is not preceded by a type: a constructor. */
    private static boolean isConstructor(String member) {
        int paren = member.indexOf('(');
        if (paren < 0) return false;
        String[] words = member.substring(0, paren).replaceAll("@\\w+(\\([^)]*\\))?", " ").trim().split("\\s+");
        for (int i = 0; i < words.length - 1; i++)
            if (!words[i].matches("public|protected|private|static|final|synchronized|native|abstract|strictfp|<.*>"))
                return false;
        return true;
    }

    private String run() {
        // Up to the first type declaration: package and imports.
        int i = 0;
        while (true) {
            int brace = src.indexOf('{', i);
            int next = skipNonCode(i);
            if (next != i) { i = next; continue; }
            if (i == brace) break;
            i++;
        }
        out.append(src, 0, i + 1);
        pos = i + 1;
        classBody();
        while (pos < src.length()) {  // further top-level types
            int brace = src.indexOf('{', pos);
            if (brace < 0) { out.append(src.substring(pos)); break; }
            out.append(src, pos, brace + 1);
            pos = brace + 1;
            classBody();
        }
        String result = out.toString().replaceAll("@Override\\b", "");
        return dropUnusedImports(result);
    }

    private static String dropUnusedImports(String text) {
        String body = code(IMPORT.matcher(text).replaceAll(""));
        Matcher m = IMPORT.matcher(text);
        StringBuffer kept = new StringBuffer();
        while (m.find()) {
            String name = m.group(2);
            boolean wildcard = m.group(3) != null;
            String simple = name.substring(name.lastIndexOf('.') + 1);
            boolean used = wildcard || Pattern.compile("\\b" + Pattern.quote(simple) + "\\b").matcher(body).find();
            m.appendReplacement(kept, used ? Matcher.quoteReplacement(m.group()) : "");
        }
        m.appendTail(kept);
        return kept.toString();
    }

    public static void main(String[] args) throws IOException {
        Path in = Paths.get(args[0]), outDir = Paths.get(args[1]);
        Files.createDirectories(outDir);
        StringBuilder written = new StringBuilder();
        try (Stream<Path> files = Files.list(in)) {
            for (Path f : (Iterable<Path>) files.filter(p -> p.toString().endsWith(".java")).sorted()::iterator) {
                String text = new String(Files.readAllBytes(f), StandardCharsets.UTF_8);
                Path target = outDir.resolve(f.getFileName()).toAbsolutePath();
                Files.write(target, new DeclarationsOnly(text).run().getBytes(StandardCharsets.UTF_8));
                written.append('"').append(target.toString().replace("\\", "\\\\")).append("\"\n");
            }
        }
        Files.write(outDir.resolve("sources.txt"), written.toString().getBytes(StandardCharsets.UTF_8));
    }
}
