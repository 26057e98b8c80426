#pragma once
// A small XML document: elements with ordered attributes and ordered children
// (elements, text and character-data sections). Reads any encoding its byte-order
// mark or declaration names; writes UTF-8 with a byte-order mark, two blanks of
// indentation per level and CR LF line ends.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <memory>
#include <stdexcept>
#include <vector>

namespace xml {

// Base of the errors of this layer; what() is the UTF-8 message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// The file cannot be read or written.
class FileError : public Error {
public:
    using Error::Error;
};

// The input is not well-formed XML or its encoding is unknown. Line and column
// count from 1; 0 when unknown (an encoding error gives the byte offset instead).
class ParseError : public Error {
public:
    ParseError(const QString& message, qint64 line, qint64 column);
    qint64 line() const { return line_; }
    qint64 column() const { return column_; }

private:
    qint64 line_;
    qint64 column_;
};

enum class NodeKind { Element, Text, CData };

// What a read accepts. The defaults take any real file; a reader of untrusted
// files narrows them.
struct ReadLimits {
    // Elements nested deeper than this are refused (the root is level 1).
    int maxDepth = 4096;
    // Larger inputs are refused before they are parsed; 0: no limit.
    qint64 maxBytes = 0;
    // A document type declaration (and with it any entity it declares) is refused.
    bool refuseDoctype = false;
};

struct Attribute {
    QString name;
    QString value;
};

class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind kind() const { return kind_; }
    bool isElement() const { return kind_ == NodeKind::Element; }
    Node* parent() const { return parent_; }

    // Element name (empty for text and character-data nodes).
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Attributes in document order; names compare exactly (case-sensitive).
    const QVector<Attribute>& attributes() const { return attributes_; }
    int attributeCount() const { return int(attributes_.size()); }
    const Attribute& attributeAt(int index) const { return attributes_.at(index); }
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name, const QString& defaultValue = {}) const;
    // Replaces the value of an existing attribute or appends a new one.
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);

    // Every child node (elements, texts, character data) in document order.
    int childCount() const { return int(children_.size()); }
    Node* childAt(int index) const { return children_.at(size_t(index)).get(); }

    // Element children only.
    QList<Node*> elements() const;
    int elementCount() const;
    Node* elementAt(int index) const;                      // nullptr when out of range
    Node* firstElement(const QString& name = {}) const;   // the first (of that name), or nullptr

    Node* addElement(const QString& name);
    Node* addText(const QString& text);
    Node* addCData(const QString& text);
    void removeChild(Node* child);
    // Removes attributes and children; the name stays.
    void clear();

    // For text and character data: the content. For an element: its direct text
    // and character-data children joined (element children are not included).
    QString text() const;
    // For text and character data: the content. For an element: replaces its text
    // and character-data children by one text node (none for an empty text).
    void setText(const QString& text);

private:
    friend class Document;
    friend struct Builder;
    Node(NodeKind kind, Node* parent) : kind_(kind), parent_(parent) {}
    Node* append(std::unique_ptr<Node> child);

    NodeKind kind_;
    Node* parent_;
    QString name_;
    QString text_;
    QVector<Attribute> attributes_;
    std::vector<std::unique_ptr<Node>> children_;
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The root element; it always exists (unnamed in a new document).
    Node* root() const { return root_.get(); }
    // Replaces the root by a new empty element of that name.
    Node* resetRoot(const QString& name);

    // The declaration written by save; load sets them from the file's declaration
    // (encoding: the encoding actually used to read the file).
    QString version() const { return version_; }
    QString encoding() const { return encoding_; }
    QString standalone() const { return standalone_; } // "yes", "no" or empty (not written)
    void setVersion(const QString& v) { version_ = v; }
    void setStandalone(const QString& s) { standalone_ = s; }

    // Reading. Whitespace-only text between child elements (indentation) is
    // dropped; the text of an element without element children is kept as it is.
    // Namespace declarations (xmlns, xmlns:p) are kept as attributes, in their
    // place, and names keep their prefixes, so a saved document reads back.
    // An entity reference the reader cannot resolve is an error, never dropped.
    void loadFromFile(const QString& path);     // FileError, ParseError
    void loadFromBytes(const QByteArray& data); // ParseError
    void loadFromString(const QString& text);   // ParseError; any declared encoding is ignored

    // Writing: always UTF-8 with a byte-order mark.
    void saveToFile(const QString& path) const; // FileError
    // The same bytes into a working file that is packed and removed straight after:
    // without saveToFile's flush to disk and atomic replace; a failed write leaves
    // no part of the file. FileError.
    void writeWorkFile(const QString& path) const;
    QByteArray toBytes() const;
    QString toString() const;

    // The encoding of raw XML: from the byte-order mark, else from the declaration,
    // else UTF-8.
    static QString detectEncoding(const QByteArray& data);

    // The limits of the following reads.
    void setReadLimits(const ReadLimits& limits) { limits_ = limits; }
    ReadLimits readLimits() const { return limits_; }

private:
    ReadLimits limits_;
    std::unique_ptr<Node> root_;
    QString version_ = QStringLiteral("1.0");
    QString encoding_ = QStringLiteral("UTF-8");
    QString standalone_ = QStringLiteral("no");
};

} // namespace xml
