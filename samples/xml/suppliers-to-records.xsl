<?xml version="1.0" encoding="UTF-8"?>
<!-- Turns suppliers.xml into the records grammar (docs/xml-grammars.md):
     one record per supplier, its phones as two repetitions of one field. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/catalogue">
    <orvel-records version="1" source="suppliers.xml">
      <fields>
        <field name="Supplier" type="text" repetitions="1"/>
        <field name="Town" type="text" repetitions="1"/>
        <field name="Country" type="text" repetitions="1"/>
        <field name="Phones" type="text" repetitions="2"/>
        <field name="Rating" type="number" repetitions="1"/>
      </fields>
      <xsl:for-each select="supplier">
        <record>
          <value><xsl:value-of select="name"/></value>
          <value><xsl:value-of select="address/town"/></value>
          <value><xsl:value-of select="address/country"/></value>
          <value>
            <xsl:for-each select="phone[position() &lt;= 2]">
              <rep><xsl:value-of select="."/></rep>
            </xsl:for-each>
          </value>
          <value><xsl:value-of select="@rating"/></value>
        </record>
      </xsl:for-each>
    </orvel-records>
  </xsl:template>
</xsl:stylesheet>
