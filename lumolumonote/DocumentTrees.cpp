#include "DocumentTrees.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <private/qfragmentmap_p.h>
#include <private/qtextcursor_p.h>
#include <private/qtextdocument_p.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// The document keeps its buffer, its two trees and its cursors in members
// that only it reads and writes, and its layout learns of a change through
// a protected function. They are named here through explicit
// instantiations, which the language lets name any member.
namespace {
template <typename Tag, typename Tag::type Member>
struct MemberOf
{
    friend typename Tag::type member(Tag) { return Member; }
};

using FragmentMap = QFragmentMap<QTextFragmentData>;
using BlockMap = QFragmentMap<QTextBlockData>;

struct BufferTag
{
    using type = QString QTextDocumentPrivate::*;
    friend type member(BufferTag);
};
struct FragmentTreeTag
{
    using type = QFragmentMapData<QTextFragmentData> FragmentMap::*;
    friend type member(FragmentTreeTag);
};
struct BlockTreeTag
{
    using type = QFragmentMapData<QTextBlockData> BlockMap::*;
    friend type member(BlockTreeTag);
};
struct LayoutChangedTag
{
    using type = void (QAbstractTextDocumentLayout::*)(int, int, int);
    friend type member(LayoutChangedTag);
};
struct UnreachableTag
{
    using type = uint QTextDocumentPrivate::*;
    friend type member(UnreachableTag);
};
struct CursorsTag
{
    using type = QSet<QTextCursorPrivate *> QTextDocumentPrivate::*;
    friend type member(CursorsTag);
};
} // namespace

template struct MemberOf<BufferTag, &QTextDocumentPrivate::text>;
template struct MemberOf<FragmentTreeTag, &FragmentMap::data>;
template struct MemberOf<BlockTreeTag, &BlockMap::data>;
template struct MemberOf<CursorsTag, &QTextDocumentPrivate::cursors>;
template struct MemberOf<UnreachableTag, &QTextDocumentPrivate::unreachableCharacterCount>;
template struct MemberOf<LayoutChangedTag, &QAbstractTextDocumentLayout::documentChanged>;

namespace {
// The tree's own header lies where node 0 would be.
struct TreeHeader
{
    quint32 root;
    quint32 tag;
    quint32 freelist;
    quint32 node_count;
    quint32 allocated;
};
constexpr quint32 treeTag = (quint32('p') << 24) | (quint32('m') << 16) | (quint32('a') << 8) | 'p';
enum Color : quint32 { Red = 0, Black = 1 };

bool endsLine(QChar c)
{
    const ushort u = c.unicode();
    return u == '\n' || u == '\r' || u == QChar::ParagraphSeparator || u == 0xfdd0 || u == 0xfdd1;
}

template <typename Node>
Node *allocateTree(int count)
{
    static_assert(sizeof(Node) >= sizeof(TreeHeader), "the header lies in node 0");
    void *memory = std::calloc(size_t(count) + 1, sizeof(Node));
    if (!memory)
        throw std::bad_alloc();
    auto *nodes = static_cast<Node *>(memory);
    auto *head = reinterpret_cast<TreeHeader *>(nodes);
    head->tag = treeTag;
    head->node_count = quint32(count);
    head->allocated = quint32(count) + 1;
    head->freelist = quint32(count) + 1; // the first insertion grows the array
    return nodes;
}

// Links nodes lo..hi, in document order, as a balanced tree: each node's
// left and right are the middles of the spans before and after it, and the
// nodes are written in order, one after another. Every leaf is then on one
// of the two deepest levels, so with the deepest level red (when it is not
// full) and all others black, every path down holds as many black nodes: a
// valid red-black tree, as the document's own insertions and removals
// expect. Returns the length of the span.
struct TreeShape
{
    int deepest;
    bool deepestFull;
};

template <typename Node>
quint32 linkSpan(Node *nodes, int lo, int hi, quint32 parent, int depth, TreeShape shape)
{
    const int mid = (lo + hi) / 2;
    Node &node = nodes[mid];
    quint32 leftLength = 0;
    node.left = 0;
    if (lo < mid) {
        node.left = quint32((lo + mid - 1) / 2);
        leftLength = linkSpan(nodes, lo, mid - 1, quint32(mid), depth + 1, shape);
    }
    node.parent = parent;
    node.color = (depth == shape.deepest && !shape.deepestFull) ? Red : Black;
    node.size_left_array[0] = leftLength;
    for (int f = 1; f < int(Node::size_array_max); ++f)
        node.size_left_array[f] = quint32(mid - lo); // one per node
    quint32 rightLength = 0;
    node.right = 0;
    if (mid < hi) {
        node.right = quint32((mid + 1 + hi) / 2);
        rightLength = linkSpan(nodes, mid + 1, hi, quint32(mid), depth + 1, shape);
    }
    return leftLength + node.size_array[0] + rightLength;
}

template <typename Node>
void linkTree(Node *nodes, int n)
{
    if (n == 0)
        return;
    TreeShape shape{0, false};
    while ((qint64(2) << shape.deepest) - 1 < n)
        ++shape.deepest;
    shape.deepestFull = (qint64(2) << shape.deepest) - 1 == n;
    reinterpret_cast<TreeHeader *>(nodes)->root = quint32((1 + n) / 2);
    linkSpan(nodes, 1, n, 0, 0, shape);
}
} // namespace

bool DocumentTrees::supported()
{
    return std::strcmp(qVersion(), QT_VERSION_STR) == 0;
}

DocumentTrees::Formats DocumentTrees::formatsOf(const QTextDocument *doc)
{
    // The first block's, and that of its first fragment, its text or its end.
    const QTextDocumentPrivate *priv = doc->docHandle();
    Formats formats;
    formats.block = priv->blockMap().fragment(priv->blockMap().firstNode())->format;
    formats.text = priv->fragmentMap().fragment(priv->fragmentMap().firstNode())->format;
    return formats;
}

std::unique_ptr<DocumentTrees> DocumentTrees::build(const QString &text, Formats formats)
{
    std::unique_ptr<DocumentTrees> trees(new DocumentTrees);
    trees->m_formats = formats;

    // Each line's start and length in `text`.
    std::vector<int> starts;
    std::vector<int> lengths;
    starts.reserve(size_t(text.size() / 32) + 1);
    lengths.reserve(size_t(text.size() / 32) + 1);
    const QChar *chars = text.constData();
    const int size = text.size();
    int lineStart = 0;
    for (int i = 0; i < size; ++i) {
        if (!endsLine(chars[i]))
            continue;
        starts.push_back(lineStart);
        lengths.push_back(i - lineStart);
        if (chars[i] == QLatin1Char('\r') && i + 1 < size && chars[i + 1] == QLatin1Char('\n'))
            ++i;
        lineStart = i + 1;
    }
    starts.push_back(lineStart);
    lengths.push_back(size - lineStart);
    const int lines = int(starts.size());

    // The buffer: every line followed by the paragraph separator that ends
    // its block; the last is the document's closing separator.
    int bufferSize = lines;
    int textFragments = 0;
    for (int i = 0; i < lines; ++i) {
        bufferSize += lengths[size_t(i)];
        textFragments += lengths[size_t(i)] > 0;
    }
    trees->m_buffer.resize(bufferSize);
    QChar *out = trees->m_buffer.data();

    const int fragmentCount = textFragments + lines;
    auto *fragments = allocateTree<QTextFragmentData>(fragmentCount);
    trees->m_fragments = fragments;
    auto *blocks = allocateTree<QTextBlockData>(lines);
    trees->m_blocks = blocks;
    trees->m_fragmentCount = fragmentCount;
    trees->m_blockCount = lines;
    trees->m_length = bufferSize;

    int pos = 0;
    int f = 1;
    for (int i = 0; i < lines; ++i) {
        const int length = lengths[size_t(i)];
        if (length > 0) {
            std::memcpy(static_cast<void *>(out + pos), chars + starts[size_t(i)], size_t(length) * sizeof(QChar));
            QTextFragmentData &fragment = fragments[f];
            fragment.size_array[0] = quint32(length);
            fragment.stringPosition = pos;
            fragment.format = formats.text;
            ++f;
            pos += length;
        }
        out[pos] = QChar::ParagraphSeparator;
        QTextFragmentData &end = fragments[f];
        end.size_array[0] = 1;
        end.stringPosition = pos;
        end.format = formats.text;
        ++f;
        ++pos;

        QTextBlockData &block = blocks[i + 1];
        block.size_array[0] = quint32(length) + 1;
        block.size_array[1] = 1;
        block.size_array[2] = 1;
        block.userState = -1;
        block.format = formats.block;
    }
    linkTree(fragments, fragmentCount);
    linkTree(blocks, lines);
    return trees;
}

DocumentTrees::~DocumentTrees()
{
    std::free(m_fragments);
    std::free(m_blocks);
}

void DocumentTrees::setFormats(Formats formats)
{
    auto *fragments = static_cast<QTextFragmentData *>(m_fragments);
    auto *blocks = static_cast<QTextBlockData *>(m_blocks);
    for (int i = 1; i <= m_fragmentCount; ++i)
        fragments[i].format = formats.text;
    for (int i = 1; i <= m_blockCount; ++i)
        blocks[i].format = formats.block;
    m_formats = formats;
}

void DocumentTrees::installInto(QTextDocument *doc)
{
    QTextDocumentPrivate *priv = doc->docHandle();
    Q_ASSERT(!priv->isUndoRedoEnabled() && !priv->isInEditBlock());
    const Formats formats = formatsOf(doc);
    if (!(formats == m_formats))
        setFormats(formats);

    FragmentMap &fragmentMap = priv->fragmentMap();
    BlockMap &blockMap = priv->blockMap();
    const int oldLength = priv->length();
    // The old blocks' layouts go with them.
    for (auto it = blockMap.begin(); !it.atEnd(); ++it)
        it.value()->free();
    QFragmentMapData<QTextFragmentData> &fragmentTree = fragmentMap.*member(FragmentTreeTag());
    QFragmentMapData<QTextBlockData> &blockTree = blockMap.*member(BlockTreeTag());
    std::swap(fragmentTree.fragments, reinterpret_cast<QTextFragmentData *&>(m_fragments));
    std::swap(blockTree.fragments, reinterpret_cast<QTextBlockData *&>(m_blocks));
    priv->*member(BufferTag()) = m_buffer;
    m_buffer = QString();
    // Text the document dropped lay in the old buffer; the new one is all
    // in use, and copying it to drop nothing would hold up the window.
    priv->*member(UnreachableTag()) = 0;

    // Cursors keep their places where the text still reaches.
    for (QTextCursorPrivate *cursor : qAsConst(priv->*member(CursorsTag()))) {
        cursor->position = qMin(cursor->position, m_length - 1);
        cursor->anchor = qMin(cursor->anchor, m_length - 1);
        cursor->adjusted_anchor = qMin(cursor->adjusted_anchor, m_length - 1);
        cursor->changed = true;
    }

    // One change, from the old whole text to the new, told as Qt tells an
    // edit.
    if (QAbstractTextDocumentLayout *layout = priv->layout()) {
        priv->inContentsChange = true;
        emit doc->contentsChange(0, oldLength, m_length);
        priv->inContentsChange = false;
        tellLayout(layout, oldLength);
    }
    // The rest an edit tells: moved cursors, changed contents, block count.
    // The layout is not told twice: nothing marked a change for it. It must
    // stay in place meanwhile, for whoever asks for it on these signals.
    priv->beginEditBlock();
    priv->endEditBlock();
}

void DocumentTrees::tellLayout(QAbstractTextDocumentLayout *layout, int oldLength) const
{
    const auto changed = member(LayoutChangedTag());
    auto *plain = qobject_cast<QPlainTextDocumentLayout *>(layout);
    if (!plain) {
        (layout->*changed)(0, oldLength, m_length);
        return;
    }
    // Told of the whole text, the layout would visit every block to drop its
    // lines and count it as one line, which every new block already is.
    // Told of the last block, it counts the blocks and keeps its widest
    // line's number, which the first lines it has laid out still hold; told
    // of the first, it would move that number past all the blocks it took
    // for inserted after it. The whole view and its size are new.
    const QTextBlock last = layout->document()->lastBlock();
    (layout->*changed)(last.position(), 0, last.length());
    emit plain->documentSizeChanged(plain->documentSize());
    plain->requestUpdate();
}
