<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CanNotUse</name>
    <message>
        <source>本软件已经运行了一个，不能重复打开</source>
        <translation>This software has run an instance, can not be repeated to open</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>WzDatabaseService</name>
    <message>
        <source>图像目录正被其他程序使用，请稍后再试。</source>
        <translation>The image catalogue is in use by another program. Please try again shortly.</translation>
    </message>
    <message>
        <source>图像目录读写失败：%1</source>
        <translation>The image catalogue could not be read or written: %1</translation>
    </message>
    <message>
        <source>图像目录不可用。</source>
        <translation>The image catalogue is not available.</translation>
    </message>
    <message>
        <source>图像目录文件已损坏，已保留为 %1，并新建了一个空的图像目录。</source>
        <translation>The image catalogue file was damaged. It was kept as %1 and a new, empty catalogue was started.</translation>
    </message>
</context>
<context>
    <name>WzImageService</name>
    <message>
        <source>分析软件没有找到</source>
        <translation>Analysis software not found</translation>
    </message>
    <message>
        <source>分析软件无法启动</source>
        <translation>Analysis software could not be started</translation>
    </message>
    <message>
        <source>放大到最宽</source>
        <translation>Fit width</translation>
    </message>
    <message>
        <source>整页可见</source>
        <translation>Fit page</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>竖向</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>横向</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>每屏显示一页</source>
        <translation>Show single page</translation>
    </message>
    <message>
        <source>每屏显示两页</source>
        <translation>Show facing pages</translation>
    </message>
    <message>
        <source>每屏显示四页</source>
        <translation>Show overview of all pages</translation>
    </message>
    <message>
        <source>页面设置</source>
        <translation>Page setup</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Print Preview</translation>
    </message>
</context>
<context>
    <name>WzUtils</name>
    <message>
        <source>分</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Sec.</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>Millisec.</translation>
    </message>
    <message>
        <source>min</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>sec</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>ms</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>采集程序</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>分析程序</source>
        <translation type="vanished">Analysis</translation>
    </message>
</context>
</TS>