<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>WzImageView</name>
    <message>
        <source>检测条带</source>
        <translation>Detect bands</translation>
    </message>
    <message>
        <source>删除泳道</source>
        <translation>Delete lanes</translation>
    </message>
    <message>
        <source>删除条带</source>
        <translation>Delete bands</translation>
    </message>
    <message>
        <source>清除分析区域</source>
        <translation>Clear analysis areas</translation>
    </message>
    <message>
        <source>双击此处输入文字</source>
        <translation>Double-click here to enter text</translation>
    </message>
    <message>
        <source>删除标注</source>
        <translation>Delete annotation</translation>
    </message>
    <message>
        <source>编辑文字</source>
        <translation>Edit text</translation>
    </message>
    <message>
        <source>标注颜色</source>
        <translation>Annotation colour</translation>
    </message>
    <message>
        <source>标注字体</source>
        <translation>Annotation font</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>移动边缘</source>
        <translation>Move edge</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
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
        <translation>min</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>sec</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>采集程序</source>
        <translation type="vanished">Capture</translation>
    </message>
    <message>
        <source>分析程序</source>
        <translation>Analysis</translation>
    </message>
</context>
</TS>
